// daylight_savings_crossover_form.h — the "Daylight Savings Crossovers"
// dialog: the daylight-saving rules ("DayLightSavings.cds") and, for the
// chosen rule, the dates on which daylight and standard time start in each
// year ("Crossovers.cds"). The dialog edits copies of both tables and writes
// them when it closes, whichever way; deleting a rule takes its dates along.
#pragma once
#include "core/table_copy.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class TCrossoverModel;

class TDaylightSavingsCrossoverForm : public QDialog {
    Q_OBJECT
public:
    explicit TDaylightSavingsCrossoverForm(QWidget* parent = nullptr);
    ~TDaylightSavingsCrossoverForm() override;

    enum class TState { Browse, Edit, Insert };
    TState State() const { return state_; }

    QListWidget* RuleGrid;
    QLineEdit* NameEdit;
    QTableView* DatesGrid;
    QPushButton* NewButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* DeleteButton;
    QPushButton* CloseButton;
    QPushButton* HelpButton;

    void done(int result) override;

private:
    void Load();
    void FillRules(int select_row);
    void ShowCurrent();
    int CurrentRow() const;
    void BeginEdit();
    void SaveRule();
    void CancelRule();
    void NewRule();
    void DeleteRule();
    void UpdateControls();

    TTableCopy rules_, crossovers_;
    TCrossoverModel* dates_ = nullptr;
    TState state_ = TState::Browse;
    bool loading_ = false;
    bool write_failed_ = false;
};
