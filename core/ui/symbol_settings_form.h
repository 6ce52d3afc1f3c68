// symbol_settings_form.h — the "Symbol Settings" dialog, in which the user
// assigns the feed's symbols to exchange groups ("Symbols.cds"), and the
// launcher through which the session lookup opens it for a symbol it does
// not know. Every Add and Delete Symbol is written at once, so the dialog
// has nothing to save when it closes.
#pragma once
#include "core/exchange_sessions.h"
#include "core/table_copy.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TSymbolSettingsForm : public QDialog {
    Q_OBJECT
public:
    // `symbol` may be empty: the user then types a list of symbols.
    explicit TSymbolSettingsForm(const QString& symbol = {}, QWidget* parent = nullptr);

    QLabel* SymbolLabel;
    QLabel* SymbolText;
    QLabel* StepLabel;
    QListWidget* GroupGrid;
    QComboBox* BaseCodeCombo;
    QLabel* OpenLabel;
    QLabel* OpenTimeText;
    QLabel* CloseLabel;
    QLabel* CloseTimeText;
    QLabel* AllDayLabel;
    QPlainTextEdit* SymbolsMemo;
    QPushButton* AddButton;
    QListWidget* KnownGrid;
    QPushButton* DeleteSymbolButton;
    QPushButton* EditExchangeButton;
    QPushButton* HelpButton;
    QPushButton* OKButton;

private:
    void LoadGroups(int64_t select_code);
    void LoadKnown();
    int64_t CurrentCode() const;  // -1 without a group
    void ShowGroup();
    void AddSymbols();
    void DeleteSymbol();
    void EditExchange();
    void UpdateControls();

    TTableCopy groups_, known_;
    bool loading_ = false;
};

// Opens the dialog modally for `symbol` over the active window.
void ShowSymbolSettings(const std::string& symbol);

// The dialog as the session lookup asks for it.
class TSymbolSettingsLauncher final : public ISymbolSettingsDialog {
public:
    void ShowSymbolSettings(const std::string& symbol) override { ::ShowSymbolSettings(symbol); }
};
