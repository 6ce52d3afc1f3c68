// get_symbol_form.h — the "Symbol" prompt: a combo box over the symbol
// history of QV.INI [Symbols]; "OK" only while the trimmed text is not empty.
#pragma once
#include <QDialog>

#include <string>

class QComboBox;
class QPushButton;

class TGetSymbolForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetSymbolForm(QWidget* parent = nullptr);

    // Shows the prompt modally; true with the text as typed when closed with OK.
    static bool Ask(QWidget* parent, std::string& symbol);

    QComboBox* SymbolCombo;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    void UpdateOk();
};
