// symbol_defaults_form.h — the "Symbol Data" dialog: what the live feed's
// symbol-information service tells about a symbol (exchange, session times,
// price type, long name). Without the service every field reads "Unknown".
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSymbolDefaultsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSymbolDefaultsForm(QWidget* parent = nullptr);

    // Shows the dialog modally for the symbol; its modal result.
    static int ShowForSymbol(const QString& symbol);
    // Fills the fields from the service, when there is one.
    void ShowSymbolInfo(const QString& symbol);

    QLabel* ExchangeText;
    QLabel* OpenText;
    QLabel* CloseText;
    QLabel* PriceTypeText;
    QLabel* LongNameText;
    QLineEdit* SymbolEdit;
    QPushButton* GetDataButton;
    QPushButton* CloseButton;
};
