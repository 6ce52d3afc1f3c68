// symbol_settings_form.cpp — the symbol settings dialog.
#include "core/ui/symbol_settings_form.h"

#include "core/base_codes.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/text_utils.h"
#include "core/ui/edit_exchange_groups_form.h"
#include "core/ui/guarded_action.h"
#include "core/ui/serial_time_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Assigns symbols to symbol types by rewriting rows of the Symbols table. The row chosen in
// GroupGrid drives the dialog: ShowGroup shows that type's format and session times, LoadKnown
// lists its symbols, and UpdateControls then sets the buttons. groups_ and known_ are copies for
// display, while adding and deleting each load a fresh copy, change it, save it and reread the
// list. The constructor creates all the widgets and connects them before its closing LoadGroups
// call, which uses nearly all of them.
TSymbolSettingsForm::TSymbolSettingsForm(const QString& symbol, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Symbol Settings");
    setObjectName("SymbolSettingsForm");

    SymbolLabel = new QLabel("Symbol:", this);
    SymbolText = new QLabel(symbol, this);
    SymbolText->setObjectName("SymbolText");
    QFont bold = SymbolText->font();
    bold.setBold(true);
    SymbolText->setFont(bold);
    StepLabel = new QLabel(this);
    StepLabel->setObjectName("StepLabel");
    GroupGrid = new QListWidget(this);
    GroupGrid->setObjectName("GroupGrid");
    BaseCodeCombo = new QComboBox(this);
    BaseCodeCombo->setObjectName("BaseCodeCombo");
    // ShowGroup picks an entry by the number BaseCodeIndex returns, so the items must stay in the
    // order of BaseCodeFormats.
    for (const auto& f : BaseCodeFormats()) BaseCodeCombo->addItem(QString::fromStdString(f));
    BaseCodeCombo->setEnabled(false);  // shows the group's format; changed in the Exchanges dialog
    OpenLabel = new QLabel("Exchange Open", this);
    OpenTimeText = new QLabel(this);
    OpenTimeText->setObjectName("OpenTimeText");
    CloseLabel = new QLabel("Exchange Close", this);
    CloseTimeText = new QLabel(this);
    CloseTimeText->setObjectName("CloseTimeText");
    AllDayLabel = new QLabel("24-Hour", this);
    AllDayLabel->setObjectName("AllDayLabel");
    SymbolsMemo = new QPlainTextEdit(this);
    SymbolsMemo->setObjectName("SymbolsMemo");
    KnownGrid = new QListWidget(this);
    KnownGrid->setObjectName("KnownGrid");

    auto button = [this](const char* text, const char* name) { return MakeDialogButton(this, text, name); };
    AddButton = button("Add", "AddButton");
    DeleteSymbolButton = button("Delete Symbol", "DeleteSymbolButton");
    EditExchangeButton = button("Edit / New Symbol Type", "EditExchangeButton");
    HelpButton = button("Help", "HelpButton");
    OKButton = button("OK", "OKButton");
    OKButton->setDefault(true);

    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(SymbolLabel);
    symbolRow->addWidget(SymbolText);
    symbolRow->addStretch();

    auto* groupBox = new QVBoxLayout;
    groupBox->addWidget(new QLabel("Symbol Type", this));
    groupBox->addWidget(GroupGrid);
    groupBox->addWidget(EditExchangeButton);
    auto* session = new QGridLayout;
    session->addWidget(new QLabel("Chart Display Format", this), 0, 0);
    session->addWidget(BaseCodeCombo, 0, 1);
    session->addWidget(OpenLabel, 1, 0);
    session->addWidget(OpenTimeText, 1, 1);
    session->addWidget(CloseLabel, 2, 0);
    session->addWidget(CloseTimeText, 2, 1);
    // Spans both columns, because it stands in for the open and close rows when the session lasts
    // all day.
    session->addWidget(AllDayLabel, 3, 0, 1, 2);
    groupBox->addLayout(session);

    auto* memoBox = new QVBoxLayout;
    memoBox->addWidget(StepLabel);
    memoBox->addWidget(SymbolsMemo);
    memoBox->addWidget(AddButton);

    auto* knownBox = new QVBoxLayout;
    knownBox->addWidget(new QLabel("Symbols of this type", this));
    knownBox->addWidget(KnownGrid);
    knownBox->addWidget(DeleteSymbolButton);

    auto* columns = new QHBoxLayout;
    columns->addLayout(groupBox, 3);
    columns->addLayout(memoBox, 2);
    columns->addLayout(knownBox, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(HelpButton);
    bottom->addWidget(OKButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(symbolRow);
    all->addLayout(columns);
    all->addLayout(bottom);
    resize(820, 440);

    // With a symbol given it is the first line of the list to add.
    const bool given = !symbol.trimmed().isEmpty();
    SymbolLabel->setVisible(given);
    SymbolText->setVisible(given);
    StepLabel->setText(given ? "Choose the symbol type of this symbol, then press Add"
                             : "Enter list of symbols for these settings");
    // textChanged is not connected yet, so this triggers nothing; the LoadGroups call below ends
    // in UpdateControls, which takes the prefilled text into account.
    if (given) SymbolsMemo->setPlainText(symbol);

    connect(GroupGrid, &QListWidget::currentRowChanged, this, [this] {
        if (!loading_) ShowGroup();
    });
    connect(KnownGrid, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(SymbolsMemo, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddSymbols(); });
    connect(DeleteSymbolButton, &QPushButton::clicked, this, [this] { DeleteSymbol(); });
    connect(EditExchangeButton, &QPushButton::clicked, this, [this] { EditExchange(); });
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowESignalSettingsHelp(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // No type is asked for, so the first one in name order is selected.
    LoadGroups(-1);
}

// Rereads the types and selects the one with select_code, or the first when no row has that code,
// for instance after it was deleted in the editor.
void TSymbolSettingsForm::LoadGroups(int64_t select_code) {
    RunGuarded([this] { groups_.Load(GetDbFolder(), "SymbolGroups"); });
    // Clearing and refilling the list can change the current row. Without the flag each such
    // change would run ShowGroup, which reads the Symbols file again.
    loading_ = true;
    GroupGrid->clear();
    int select_item = 0;
    for (int r : groups_.SortedBy("Name")) {
        auto* item = new QListWidgetItem(QString::fromStdString(groups_.Text(r, "Name")), GroupGrid);
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(groups_.Int(r, "Exchange_Code")));
        // The item's constructor has already appended it to the list, so its row is count() - 1:
        // the third item makes the count 3 and select_item 2.
        if (groups_.Int(r, "Exchange_Code") == select_code) select_item = GroupGrid->count() - 1;
    }
    GroupGrid->setCurrentRow(GroupGrid->count() ? select_item : -1);
    loading_ = false;
    // Called by hand because the signal handler was held off while loading_ was set.
    ShowGroup();
}

// Reads the code stored with the list item rather than a row number, since the list is sorted by
// name and the table need not be.
int64_t TSymbolSettingsForm::CurrentCode() const {
    const QListWidgetItem* item = GroupGrid->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

// Without a matching row r is -1: the combo shows no entry and the times are blank, so nothing of
// the previous type stays on screen.
void TSymbolSettingsForm::ShowGroup() {
    const int r = groups_.Loaded() ? groups_.Find("Exchange_Code", CurrentCode()) : -1;
    const std::string base = r >= 0 ? groups_.Text(r, "Base_Code") : std::string();
    BaseCodeCombo->setCurrentIndex(r >= 0 ? BaseCodeIndex(base.empty() ? '\0' : base[0]) : -1);
    // With no type this is false, so the open and close captions stay visible beside empty values.
    const bool allDay = r >= 0 && groups_.Bool(r, "ALL_DAY");
    OpenTimeText->setText(r >= 0 ? TimeOfDayText(groups_.Float(r, "OpenTime")) : QString());
    CloseTimeText->setText(r >= 0 ? TimeOfDayText(groups_.Float(r, "CloseTime")) : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{OpenLabel, OpenTimeText, CloseLabel, CloseTimeText})
        w->setVisible(!allDay);
    AllDayLabel->setVisible(allDay);
    LoadKnown();
}

// Rebuilds the list from the file for the current type; a table that is not loaded gives an empty
// list.
void TSymbolSettingsForm::LoadKnown() {
    RunGuarded([this] { known_.Load(GetDbFolder(), "Symbols"); });
    KnownGrid->clear();
    const int64_t code = CurrentCode();
    if (known_.Loaded())
        for (int r : known_.SortedBy("Symbol"))
            if (known_.Int(r, "Exchange_Code") == code) {
                auto* item = new QListWidgetItem(QString::fromStdString(known_.Text(r, "Symbol")), KnownGrid);
                // The number is a row of known_ and holds only until known_ is loaded again, which
                // is why the list is rebuilt right after each load.
                item->setData(Qt::UserRole, r);
            }
    // Called directly because an empty list may leave the current row unchanged and so raise no
    // signal.
    UpdateControls();
}

// Puts every non-blank line of the memo into the current type with a single save at the end, so an
// exception on the way leaves the file as it was.
void TSymbolSettingsForm::AddSymbols() {
    const int64_t code = CurrentCode();
    if (code < 0 || SymbolsMemo->toPlainText().isEmpty()) return;
    const int g = groups_.Find("Exchange_Code", code);
    const bool allDay = g >= 0 && groups_.Bool(g, "ALL_DAY");
    const QStringList lines = SymbolsMemo->toPlainText().split('\n');
    const bool ok = RunGuarded([&] {
        TTableCopy work;  // read afresh: another window may have changed the file
        work.Load(GetDbFolder(), "Symbols");
        for (const QString& line : lines) {
            const std::string symbol = Trim(line.toStdString());
            if (symbol.empty()) continue;
            // The question comes once for each such line, for example "ABC=2" in a 24-hour type.
            // Answering no skips that symbol alone; the rest of the list is still added.
            if (allDay && symbol.find("=2") != std::string::npos &&
                !ConfirmYesNo(std::string("\"=2\" should be used for day sessions only.") + kLineBreak +
                              " Are you sure you want to assign this to a 24 hour session?"))
                continue;
            // A symbol already in the table keeps its row and only gets the new code, so it moves
            // here from its old type instead of appearing under both.
            int r = work.FindText("Symbol", symbol);
            if (r < 0) r = work.Append();
            work.Set(r, "Symbol", symbol);
            work.Set(r, "Exchange_Code", code);
        }
        work.Save();
    });
    // After a failure the text stays, so the user can try again without retyping it.
    if (ok) SymbolsMemo->clear();
    LoadKnown();
}

// Takes the symbol and code from the displayed copy, then removes the matching row from a fresh
// one.
void TSymbolSettingsForm::DeleteSymbol() {
    const QListWidgetItem* item = KnownGrid->currentItem();
    if (!item) return;
    const int shown = item->data(Qt::UserRole).toInt();
    const std::string symbol = known_.Text(shown, "Symbol");
    const int64_t code = known_.Int(shown, "Exchange_Code");
    RunGuarded([&] {
        // The row is looked up in the file as it is now, so nothing another
        // dialog wrote since the list was read comes back.
        TTableCopy work;
        work.Load(GetDbFolder(), "Symbols");
        // Both values must match: if another window has moved the symbol to a different type
        // meanwhile, no row fits and nothing is deleted.
        for (int r = 0; r < work.RowCount(); ++r)
            if (work.Text(r, "Symbol") == symbol && work.Int(r, "Exchange_Code") == code) {
                work.Delete(r);
                work.Save();
                // Stops at the first match, as row numbers may shift once a row is gone.
                break;
            }
    });
    LoadKnown();
}

void TSymbolSettingsForm::EditExchange() {
    // Remembered before the editor opens, so the same type can be selected again afterwards.
    const int64_t code = CurrentCode();
    {
        TEditExchangeGroupsForm form(static_cast<int>(code), this);
        form.exec();
    }
    // The editor may have added, renamed or removed types, so the list is read again in full.
    LoadGroups(code);
}

void TSymbolSettingsForm::UpdateControls() {
    // Blank lines alone do enable Add; AddSymbols then skips them.
    AddButton->setEnabled(!SymbolsMemo->toPlainText().isEmpty() && CurrentCode() >= 0);
    DeleteSymbolButton->setEnabled(KnownGrid->currentItem() != nullptr);
}

// Returns only when the dialog is closed. With no active window the parent is null and the dialog
// stands on its own.
void ShowSymbolSettings(const std::string& symbol) {
    TSymbolSettingsForm form(QString::fromStdString(symbol), QApplication::activeWindow());
    form.exec();
}
