// my_alerts_form.cpp — see my_alerts_form.h.
#include "live/ui/my_alerts_form.h"

#include "chart/ui/chart_window_services.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "studies/formula_list.h"
#include "studies/ui/edit_formula_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kMyAlertsHelpContext = 11017;
constexpr int kMyAlertsEditHelpContext = 11018;
// Item data role for an alert's index in formulas_. The list shows a single group, so a row number
// is not that index: row 1 may well be formula 5.
constexpr int kMyAlertsIndexRole = Qt::UserRole + 1;

}  // namespace

// Builds both halves of the dialog, the lists and the edit panel, and connects them. Data is
// filled in showEvent, after ShowSaveMode has had the chance to hand over a formula.
TMyAlertsForm::TMyAlertsForm(QWidget* parent)
    : QDialog(parent), formulas_(TFormulaList::Create(kMyAlertsFile)) {
    setWindowTitle("My Alerts");
    setObjectName("MyAlertsForm");
    GroupsList = new QListWidget(this);
    GroupsList->setObjectName("GroupsList");
    AlertsList = new QListWidget(this);
    AlertsList->setObjectName("AlertsList");
    CommentText = new QLabel(this);
    CommentText->setObjectName("CommentText");
    CommentText->setWordWrap(true);
    EditButton = MakeDialogButton(this, "Edit...", "EditButton");
    DeleteButton = MakeDialogButton(this, "Delete", "DeleteButton");
    MoveUpButton = MakeDialogButton(this, "Move Up", "MoveUpButton");
    MoveDownButton = MakeDialogButton(this, "Move Down", "MoveDownButton");
    DeleteGroupButton = MakeDialogButton(this, "Delete Group...", "DeleteGroupButton");
    CloseButton = MakeDialogButton(this, "Close", "CloseButton");
    HelpButton = MakeDialogButton(this, "Help", "HelpButton");

    // The editing controls share this one parent, so showing or hiding it switches the mode;
    // UpdateButtons reads the mode from its visibility and there is no separate flag.
    EditPanel = new QWidget(this);
    EditPanel->setObjectName("EditPanel");
    FormulaFrame = new TEditFormulaFrame(EditPanel);
    NameEdit = new QLineEdit(EditPanel);
    NameEdit->setObjectName("NameEdit");
    GroupCombo = new QComboBox(EditPanel);
    GroupCombo->setObjectName("GroupCombo");
    GroupCombo->setEditable(true);
    // Without this, pressing Enter in the combo would add the typed text to its items. A group is
    // meant to appear there only through FillGroups, from the formula list.
    GroupCombo->setInsertPolicy(QComboBox::NoInsert);
    // Room for a group's name ("<Not Grouped>" and longer) as the name field has for its own.
    GroupCombo->setMinimumContentsLength(16);
    GroupCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CommentEdit = new QLineEdit(EditPanel);
    CommentEdit->setObjectName("CommentEdit");
    SaveButton = MakeDialogButton(EditPanel, "Save", "SaveButton");
    CancelEditButton = MakeDialogButton(EditPanel, "Cancel", "CancelEditButton");
    EditHelpButton = MakeDialogButton(EditPanel, "Help", "EditHelpButton");
    auto* edit_layout = new QGridLayout(EditPanel);
    edit_layout->addWidget(FormulaFrame, 0, 0, 1, 4);
    edit_layout->addWidget(new QLabel("Name", EditPanel), 1, 0);
    edit_layout->addWidget(NameEdit, 1, 1);
    edit_layout->addWidget(new QLabel("Group", EditPanel), 1, 2);
    edit_layout->addWidget(GroupCombo, 1, 3);
    edit_layout->addWidget(new QLabel("Comment", EditPanel), 2, 0);
    edit_layout->addWidget(CommentEdit, 2, 1, 1, 3);
    auto* edit_buttons = new QHBoxLayout;
    edit_buttons->addStretch();
    edit_buttons->addWidget(SaveButton);
    edit_buttons->addWidget(CancelEditButton);
    edit_buttons->addWidget(EditHelpButton);
    edit_layout->addLayout(edit_buttons, 3, 0, 1, 4);
    edit_layout->setColumnStretch(1, 1);
    edit_layout->setColumnStretch(3, 1);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Groups", this), 0, 0);
    lists->addWidget(new QLabel("Alerts", this), 0, 1);
    lists->addWidget(GroupsList, 1, 0);
    lists->addWidget(AlertsList, 1, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {EditButton, DeleteButton, MoveUpButton, MoveDownButton, DeleteGroupButton}) side->addWidget(b);
    side->addStretch();
    side->addWidget(CloseButton);
    side->addWidget(HelpButton);
    lists->addLayout(side, 1, 2);
    lists->addWidget(CommentText, 2, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(EditPanel);
    EditPanel->hide();

    // A click lists the group's alerts. Choosing a row from code emits no itemClicked, so
    // showEvent and Save call FillEntries themselves.
    connect(GroupsList, &QListWidget::itemClicked, this, [this] { FillEntries(SelectedGroup()); });
    connect(GroupsList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // While a group is typed or picked in the edit panel, the alerts list follows it, showing
    // which names that group already holds.
    connect(GroupCombo, &QComboBox::editTextChanged, this, [this](const QString& text) {
        FillEntries(text.toStdString());
        UpdateButtons();
    });
    // The two flags are remembered at selection because Save() writes them from these members.
    // When no alert is current they keep their last values, so a refill of the list during editing
    // does not lose them.
    connect(AlertsList, &QListWidget::currentRowChanged, this, [this] {
        const int index = SelectedEntry();
        if (index >= 0) {
            CommentText->setText(QString::fromStdString(formulas_->GetComment(index)));
            complete_bar_only_ = formulas_->GetCompleteBarOnly(index);
            has_bhl_option_ = formulas_->GetHasBHLOption(index);
        }
        UpdateButtons();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(EditButton, &QPushButton::clicked, this, &TMyAlertsForm::Edit);
    connect(DeleteButton, &QPushButton::clicked, this, &TMyAlertsForm::Delete);
    connect(MoveUpButton, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(MoveDownButton, &QPushButton::clicked, this, [this] { Move(1); });
    connect(DeleteGroupButton, &QPushButton::clicked, this, &TMyAlertsForm::DeleteGroup);
    connect(SaveButton, &QPushButton::clicked, this, &TMyAlertsForm::Save);
    connect(CancelEditButton, &QPushButton::clicked, this, &TMyAlertsForm::HideEditPanel);
    // Deletions, moves and saves go to the file as they are made, so there is nothing left to
    // store on closing.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelp(kMyAlertsHelpContext); });
    connect(EditHelpButton, &QPushButton::clicked, this, [] { ShowHelp(kMyAlertsEditHelpContext); });
}

TMyAlertsForm::~TMyAlertsForm() = default;

// Only keeps the values and runs the dialog; the non-empty formula is what makes showEvent open
// the edit panel at once. The flags survive that first filling because FillEntries blocks the
// list's signals.
int TMyAlertsForm::ShowSaveMode(const std::string& syntax_formula, const std::string& comment,
                                bool complete_bar_only, bool has_bhl_option) {
    syntax_formula_ = syntax_formula;
    CommentEdit->setText(QString::fromStdString(comment));
    complete_bar_only_ = complete_bar_only;
    has_bhl_option_ = has_bhl_option;
    return exec();
}

void TMyAlertsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    // The groups have to be listed before a row can be chosen. FillGroups keeps the combo's text,
    // so it can run again later without disturbing it.
    FillGroups();
    // The first group is chosen and its alerts listed, so the dialog never
    // opens on an empty list beside a group that only looks chosen.
    if (GroupsList->count() > 0) {
        GroupsList->setCurrentRow(0);
        FillEntries(SelectedGroup());
    }
    if (syntax_formula_.empty())
        EditPanel->hide();
    else
        ShowEditPanel(syntax_formula_);
    // Needed for the branch that merely hides the panel; ShowEditPanel has already refreshed the
    // buttons itself.
    UpdateButtons();
}

// ---- the lists ----

void TMyAlertsForm::FillGroups() {
    std::vector<std::string> groups;
    formulas_->GetGroups(groups);
    GroupsList->clear();
    // clear() also wipes the edit text, so it is saved here and put back after the items are
    // added.
    const QString typed = GroupCombo->currentText();
    // Clearing the combo and adding its first item both change the edit text; unblocked, each
    // change would run FillEntries for a group the user never chose.
    GroupCombo->blockSignals(true);
    GroupCombo->clear();
    for (const std::string& g : groups) {
        GroupsList->addItem(QString::fromStdString(g));
        GroupCombo->addItem(QString::fromStdString(g));
    }
    GroupCombo->setEditText(typed);
    GroupCombo->blockSignals(false);
}

// Lists one group's alerts and ties each row to its formula index. Those indexes hold only until
// formulas_ changes, so a removal or exchange must be followed by another call. No row is current
// afterwards.
void TMyAlertsForm::FillEntries(const std::string& group) {
    TFormulaCaptions captions;
    formulas_->GetGroupFormulas(captions, group);
    // Keeps the half-cleared list from reaching the selection handler; the comment and the buttons
    // are brought up to date by hand at the end.
    AlertsList->blockSignals(true);
    AlertsList->clear();
    for (const auto& [caption, index] : captions) {
        auto* item = new QListWidgetItem(QString::fromStdString(caption), AlertsList);
        item->setData(kMyAlertsIndexRole, index);
    }
    AlertsList->blockSignals(false);
    CommentText->clear();
    UpdateButtons();
}

std::string TMyAlertsForm::SelectedGroup() const {
    const QListWidgetItem* item = GroupsList->currentItem();
    return item ? item->text().toStdString() : std::string();
}

// Gives the formula index, not the row, or -1 when no alert is current.
int TMyAlertsForm::SelectedEntry() const {
    const QListWidgetItem* item = AlertsList->currentItem();
    return item ? item->data(kMyAlertsIndexRole).toInt() : -1;
}

void TMyAlertsForm::UpdateButtons() {
    // isVisibleTo asks whether the panel would show along with the dialog, so the answer is right
    // even while the dialog itself is not on screen.
    const bool editing = EditPanel->isVisibleTo(this);
    const int row = AlertsList->currentRow();
    const bool entry = !editing && SelectedEntry() >= 0;
    EditButton->setEnabled(entry);
    DeleteButton->setEnabled(entry);
    // The ends of the list are the limits: of three alerts, row 0 cannot go up and row 2 cannot go
    // down.
    MoveUpButton->setEnabled(entry && row > 0);
    MoveDownButton->setEnabled(entry && row < AlertsList->count() - 1);
    DeleteGroupButton->setEnabled(!editing && !Trim(SelectedGroup()).empty());
    // Editing has to end with the panel's Save or Cancel before Close is offered again.
    CloseButton->setEnabled(!editing);
    // Names are trimmed first, so a field of blanks counts as empty. Save() makes the same test
    // again.
    SaveButton->setEnabled(editing && !Trim(GroupCombo->currentText().toStdString()).empty() &&
                           !Trim(NameEdit->text().toStdString()).empty());
}

// ---- the edit panel ----

void TMyAlertsForm::ShowEditPanel(const std::string& syntax_formula) {
    // A formula the frame cannot read is shown as its text and saved as it came.
    const std::string reason = FormulaFrame->ShowCondition({syntax_formula, {}, {}});
    if (!reason.empty()) Log().LogWarning("A formula of My Alerts cannot be shown: " + reason);
    EditPanel->show();
    GroupsList->setEnabled(false);
    // With the lists disabled the user cannot select another alert, which would overwrite the
    // flags belonging to the one being edited.
    AlertsList->setEnabled(false);
    UpdateButtons();
}

void TMyAlertsForm::HideEditPanel() {
    FormulaFrame->ClearClauses();
    EditPanel->hide();
    GroupsList->setEnabled(true);
    AlertsList->setEnabled(true);
    UpdateButtons();
}

void TMyAlertsForm::Edit() {
    // The index is taken first and used to the end: setting the group text below refills the
    // alerts list, after which SelectedEntry() gives -1.
    const int index = SelectedEntry();
    if (index < 0 || EditPanel->isVisibleTo(this)) return;
    NameEdit->setText(QString::fromStdString(formulas_->GetCaption(index)));
    CommentEdit->setText(QString::fromStdString(formulas_->GetComment(index)));
    const std::string group = formulas_->GetMenuGroup(index);
    // An alert without a group is stored with an empty name and shown under the placeholder text,
    // since Save() refuses an empty group field.
    GroupCombo->setEditText(QString::fromStdString(group.empty() ? kNotGroupedText : group));
    ShowEditPanel(formulas_->GetSyntaxFormula(index));
}

// A failed write is reported and goes no further; the change stays in memory, and the next
// successful save writes it too.
void TMyAlertsForm::SaveFile() {
    try {
        formulas_->SaveToFile();
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

// Rebuilds the list without one item, so later items move down: removing index 1 of 4 turns 2 and
// 3 into 1 and 2. Row data made earlier is stale until FillEntries runs.
void TMyAlertsForm::RemoveItem(int index) {
    std::vector<TFormulaItem> kept;
    for (int i = 0; i < formulas_->Count(); ++i)
        if (i != index) kept.push_back(formulas_->Item(i));
    formulas_->Clear();
    for (TFormulaItem& item : kept) formulas_->Add(std::move(item));
}

void TMyAlertsForm::ExchangeItems(int a, int b) {
    std::vector<TFormulaItem> items;
    for (int i = 0; i < formulas_->Count(); ++i) items.push_back(formulas_->Item(i));
    // at() throws on a bad index, and it does so before Clear(), so formulas_ is still whole in
    // that case.
    std::swap(items.at(static_cast<std::size_t>(a)), items.at(static_cast<std::size_t>(b)));
    formulas_->Clear();
    for (TFormulaItem& item : items) formulas_->Add(std::move(item));
}

void TMyAlertsForm::Delete() {
    const int index = SelectedEntry();
    if (index < 0 || EditPanel->isVisibleTo(this)) return;
    // The question comes before any change; declining leaves list and file as they were.
    if (!ConfirmDeleteQuoted(AlertsList->currentItem()->text().toStdString())) return;
    RemoveItem(index);
    FillEntries(SelectedGroup());
    SaveFile();
}

void TMyAlertsForm::Move(int step) {
    const int row = AlertsList->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= AlertsList->count()) return;
    // Neighbouring rows need not be neighbouring formulas. With a group at indexes 2, 5 and 9,
    // moving row 1 up exchanges 5 and 2, and alerts of other groups in between keep their places.
    ExchangeItems(AlertsList->item(row)->data(kMyAlertsIndexRole).toInt(),
                  AlertsList->item(to)->data(kMyAlertsIndexRole).toInt());
    FillEntries(SelectedGroup());
    // The refill left no row current. Selecting the moved alert again restores its comment and
    // buttons, so the user can go on pressing the same button.
    AlertsList->setCurrentRow(to);
    SaveFile();
}

void TMyAlertsForm::DeleteGroup() {
    const std::string group = SelectedGroup();
    if (Trim(group).empty()) return;
    if (!ConfirmYesNo("Are you sure you want to delete the group \"" + group + "\" and the alerts it contains"))
        return;
    formulas_->DeleteGroup(group);
    SaveFile();
    // Rebuilding the groups leaves none current, which keeps "Delete Group..." disabled until
    // another one is chosen.
    FillGroups();
    FillEntries({});
}

void TMyAlertsForm::Save() {
    const std::string group = Trim(GroupCombo->currentText().toStdString());
    const std::string name = Trim(NameEdit->text().toStdString());
    if (group.empty() || name.empty()) return;
    // Turns the placeholder back into the empty name for the lookup, the reverse of what Edit()
    // does.
    const std::string stored_group = group == kNotGroupedText ? std::string() : group;
    // Only an alert with this same group and name is replaced, and after a question; a "no" keeps
    // the panel open with its input. An edited alert saved under a new name therefore leaves the
    // earlier one in place.
    const int existing = formulas_->IndexOfFormula(stored_group, name);
    if (existing >= 0) {
        if (!ConfirmReplace(group + "/" + name)) return;
        RemoveItem(existing);
    }
    formulas_->Add(TFormulaItem(name, "", group, FormulaFrame->GetClauseText(), complete_bar_only_, has_bhl_option_,
                                CommentEdit->text().toStdString()));
    SaveFile();
    FillGroups();
    // Groups are one whatever their case: the list shows the group's first spelling.
    const QList<QListWidgetItem*> found = GroupsList->findItems(QString::fromStdString(group), Qt::MatchFixedString);
    if (!found.isEmpty()) GroupsList->setCurrentItem(found.front());
    // Selecting the group above only refreshes the buttons, so its alerts are listed here, with
    // the new one among them.
    FillEntries(group);
    // Comes last because the buttons stay in editing state while the panel is visible; hiding it
    // enables the lists and refreshes the buttons for browsing.
    HideEditPanel();
}

void RegisterMyAlertsForm() {
    // The dialog lives for one call, so every opening starts with fresh controls and its own call
    // to create the formula list.
    ChartWindowServices().EditMyAlerts.Fill([](QWidget* owner) {
        TMyAlertsForm form(owner);
        form.exec();
    });
}
