// edit_exchange_groups_form.h — the "Exchanges" dialog: the exchange groups
// ("SymbolGroups.cds") with their session times, time zone, daylight-saving
// rule and the feed's price format. The dialog edits a copy of the table
// and writes it when it closes, whichever way; deleting a group also deletes
// its symbols from "Symbols.cds" at once.
#pragma once
#include "core/table_copy.h"

#include "core/ui/date_field.h"
#include "core/ui/number_field.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TEditExchangeGroupsForm : public QDialog {
    Q_OBJECT
public:
    // Positions on the group of `exchange_code` when it is 0 or more.
    explicit TEditExchangeGroupsForm(int exchange_code = -1, QWidget* parent = nullptr);

    enum class TState { Browse, Edit, Insert };
    TState State() const { return state_; }

    QListWidget* GroupGrid;
    QLineEdit* NameEdit;
    QLabel* OpenLabel;
    TDateField* OpenEdit;
    QLabel* CloseLabel;
    TDateField* CloseEdit;
    TNumberField* TimeZoneEdit;
    QCheckBox* ObserveDstCheck;
    TNumberField* DstOffsetEdit;
    QComboBox* RuleCombo;
    QListWidget* BaseCodeList;
    QPushButton* NewButton;
    QPushButton* New24Button;
    QPushButton* CopyButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;
    QPushButton* EditListButton;
    QPushButton* CloseButton;
    QPushButton* HelpButton;

    void done(int result) override;

private:
    void FillGroups(int select_row);
    // The rule list from its file, the rule chosen kept when it is still there.
    void LoadRules();
    int CurrentRow() const;
    void ShowCurrent();
    void ShowAllDay(bool all_day);
    void BeginEdit();
    // Starts a new group; `from` (a row or -1) gives everything but the name.
    void StartInsert(bool all_day, int from);
    bool SaveGroup();
    void CancelGroup();
    void DeleteGroup();
    void UpdateControls();

    TTableCopy groups_, rules_;
    TState state_ = TState::Browse;
    bool all_day_ = false;  // of the group in the fields
    bool loading_ = false;
    bool write_failed_ = false;
};
