// my_alerts_form.h — "My Alerts": the user's library of named alert
// formulas in groups, kept in MyAlerts.xml. Every change is written at
// once, not at closing. The setup dialog's "Save to My Alerts..." opens it
// in save mode with a formula already in the edit panel.
#pragma once
#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TEditFormulaFrame;
class TFormulaList;

class TMyAlertsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMyAlertsForm(QWidget* parent = nullptr);
    ~TMyAlertsForm() override;

    // Opens the dialog with the edit panel shown for a new entry; the modal result.
    int ShowSaveMode(const std::string& syntax_formula, const std::string& comment, bool complete_bar_only,
                     bool has_bhl_option);

    TFormulaList& Formulas() { return *formulas_; }

    QListWidget* GroupsList;
    QListWidget* AlertsList;
    QLabel* CommentText;
    QPushButton* EditButton;
    QPushButton* DeleteButton;
    QPushButton* MoveUpButton;
    QPushButton* MoveDownButton;
    QPushButton* DeleteGroupButton;
    QPushButton* CloseButton;
    QPushButton* HelpButton;
    // The edit panel.
    QWidget* EditPanel;
    TEditFormulaFrame* FormulaFrame;
    QLineEdit* NameEdit;
    QComboBox* GroupCombo;
    QLineEdit* CommentEdit;
    QPushButton* SaveButton;
    QPushButton* CancelEditButton;
    QPushButton* EditHelpButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillGroups();
    void FillEntries(const std::string& group);
    std::string SelectedGroup() const;
    int SelectedEntry() const;   // the formula list's index; -1 none
    void ShowEditPanel(const std::string& syntax_formula);
    void HideEditPanel();
    void UpdateButtons();
    void Edit();
    void Delete();
    void Move(int step);
    void DeleteGroup();
    void Save();
    // Writes the file; a failure is shown.
    void SaveFile();
    // The list without item `index`, or with items `a` and `b` exchanged.
    void RemoveItem(int index);
    void ExchangeItems(int a, int b);

    std::unique_ptr<TFormulaList> formulas_;
    std::string syntax_formula_;
    bool complete_bar_only_ = false;
    bool has_bhl_option_ = false;
};

// Fills the chart window's "Edit My Alerts..." with the dialog.
void RegisterMyAlertsForm();
