// alert_grid_form.cpp — see alert_grid_form.h.
#include "live/ui/alert_grid_form.h"

#include "core/message_dialogs.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "live/alerts.h"
#include "live/ui/live_windows.h"
#include "shell/base/pending_forms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// closeEvent stores the window's position under this name and Initialize restores it from there,
// so both must keep using the same one.
constexpr const char* kAlertGridWindowName = "alertWindow";
// The item data role, on column 0 of an alert's row, that holds the alert's id. Group rows carry
// no such value.
constexpr int kAlertGridIdRole = Qt::UserRole + 1;
constexpr int kAlertGridHelpContext = 11015;

QString AlertQuoted(const std::string& text) { return "\"" + QString::fromStdString(text) + "\""; }

}  // namespace

// Builds the widgets, the popup menu and the connections, but shows no alerts yet: the tree stays
// empty and the email panel hidden until Initialize runs, which reads list_. The handlers
// therefore test list_ and Host() for null themselves.
TAlertGridForm::TAlertGridForm(QWidget* parent) : TQVMDIBaseForm(parent) {
    setObjectName("AlertGridForm");
    auto* body = new QWidget(this);
    tree_ = new QTreeWidget(body);
    tree_->setObjectName("AlertTree");
    tree_->setColumnCount(5);
    tree_->setHeaderLabels({"Symbol", "Comment", "Description", "Triggered", "Formula"});
    // The texts share out the window's width; the trigger time keeps its own.
    StretchTextColumns(tree_->header(), {0, 1, 2, 4});
    // With this policy the tree emits customContextMenuRequested, which is connected below; under
    // the default policy that signal would not come and the popup would not open.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont bold = tree_->font();
    bold.setBold(true);
    tree_->setFont(bold);

    auto* email_panel = new QWidget(body);
    email_panel->setObjectName("EmailPanel");
    EmailCheck = new QCheckBox("Email Alerts", email_panel);
    EmailCheck->setObjectName("EmailCheck");
    ConfigureEmailButton = new QPushButton("Configure EMail", email_panel);
    ConfigureEmailButton->setObjectName("ConfigureEmailButton");
    auto* panel_layout = new QHBoxLayout(email_panel);
    panel_layout->setContentsMargins(4, 2, 4, 2);
    panel_layout->addWidget(EmailCheck);
    panel_layout->addStretch();   // the button keeps to the right edge
    panel_layout->addWidget(ConfigureEmailButton);
    email_panel->hide();

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(email_panel);
    layout->addWidget(tree_);
    setWidget(body);

    popup_ = new QMenu(this);
    popup_->setObjectName("AlertPopup");
    const auto item = [this](const char* caption, const char* name) {
        QAction* a = popup_->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    EditAction = item("Edit...", "EditAlert");
    DeleteAction = item("Delete...", "DeleteAlert");
    CopyAction = item("Copy Alert", "CopyAlert");
    PasteAction = item("Paste Alert", "PasteAlert");
    DeleteTriggeredAction = item("Delete Triggered Alerts...", "DeleteTriggered");
    DeleteAllAction = item("Delete All...", "DeleteAllAlerts");
    DeleteAllAction->setToolTip("Delete all alerts");
    ExpandAllAction = item("Expand All", "ExpandAll");
    CollapseAllAction = item("Collapse All", "CollapseAll");
    ShowChartAction = item("Show Chart", "ShowChart");
    HelpAction = item("Help...", "AlertHelp");
    connect(EditAction, &QAction::triggered, this, &TAlertGridForm::EditAlert);
    connect(DeleteAction, &QAction::triggered, this, &TAlertGridForm::DeleteAlert);
    // Copying keeps only the id, not the alert. The paste looks it up again, so it takes the
    // alert's values as they are at that moment, and finds nothing if the alert has left the list.
    connect(CopyAction, &QAction::triggered, this, [this] {
        if (const TAlert* alert = SelectedAlert()) copied_id_ = alert->Id();
    });
    connect(PasteAction, &QAction::triggered, this, &TAlertGridForm::PasteAlert);
    connect(DeleteTriggeredAction, &QAction::triggered, this, &TAlertGridForm::DeleteTriggered);
    connect(DeleteAllAction, &QAction::triggered, this, &TAlertGridForm::DeleteAll);
    connect(ExpandAllAction, &QAction::triggered, tree_, &QTreeWidget::expandAll);
    connect(CollapseAllAction, &QAction::triggered, tree_, &QTreeWidget::collapseAll);
    connect(ShowChartAction, &QAction::triggered, this, [this] {
        if (const TAlert* alert = SelectedAlert()) alert->ShowScenarioChart();
    });
    connect(HelpAction, &QAction::triggered, this, [] { ShowHelp(kAlertGridHelpContext); });

    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The commands go by the current item, so the row under the mouse is made current before
        // the menu is updated. A click on empty space leaves the current row as it was, and the
        // menu then acts on that row.
        if (QTreeWidgetItem* at = tree_->itemAt(pos)) tree_->setCurrentItem(at);
        UpdatePopupMenu();
        popup_->popup(tree_->viewport()->mapToGlobal(pos));
    });
    // On a group row SelectedAlert gives null, so EditAlert does nothing and the double click only
    // has the tree's own effect.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { EditAlert(); });
    // The signal is clicked, not toggled: setChecked does not emit clicked, so Initialize can set
    // the box without a call back into SetEmailEnabled.
    connect(EmailCheck, &QCheckBox::clicked, this, [this](bool on) {
        ColourEmailCheck();
        if (list_) list_->SetEmailEnabled(on);
    });
    connect(ConfigureEmailButton, &QPushButton::clicked, this, [this] {
        // Configuration may give no dialog, and the click then does nothing. Otherwise the dialog
        // is destroyed as soon as exec has returned.
        if (std::unique_ptr<QDialog> dialog = PendingForms().Configuration(this)) dialog->exec();
    });
    // Activation: the main window's chart commands no longer act on a chart;
    // deactivation: they are recomputed.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates old_state, Qt::WindowStates now) {
        // The signal also comes for changes such as maximizing. Only a change of the active bit
        // counts: an active window that is maximized has the bit set both before and after, and
        // returns here.
        if (!Host() || (old_state & Qt::WindowActive) == (now & Qt::WindowActive)) return;
        if (now & Qt::WindowActive) Host()->SetActiveChartBox(nullptr);
        Host()->UpdateMainCommands();
    });
    UpdateCaption();
}

TAlertGridForm::~TAlertGridForm() = default;

void TAlertGridForm::closeEvent(QCloseEvent* event) {
    TQVMDIBaseForm::closeEvent(event);
    // The position is stored only once the base class has let the close go through; a refused
    // close leaves the stored position alone.
    if (event->isAccepted() && IsClosed()) StoreWindowPosition(*this, kAlertGridWindowName);
}

// Brings the window in line with the list, so list_ has to be set before the call. Without a list
// the box is unchecked, the tree is empty and no listeners are restarted.
void TAlertGridForm::Initialize() {
    RestoreWindowPosition(*this, kAlertGridWindowName);
    EmailCheck->parentWidget()->show();
    // Set without the click's saving: the list already holds the state.
    EmailCheck->setChecked(list_ && list_->EmailEnabled());
    ColourEmailCheck();
    BuildTree();
    if (Host()) {
        Host()->SetActiveChartBox(nullptr);
        Host()->UpdateMainCommands();
    }
    if (list_) list_->RestartListeners();
}

// The colour does not follow the box by itself: each place that changes the check, the click
// handler and Initialize, must call this afterwards.
void TAlertGridForm::ColourEmailCheck() {
    EmailCheck->setStyleSheet(EmailCheck->isChecked() ? "QCheckBox { color: green; }" : "QCheckBox { color: red; }");
}

// ---- the tree ----

void TAlertGridForm::BuildTree() {
    // Clearing deletes the items, so no item pointer may be kept across a rebuild, and the current
    // row is lost. The groups hold pointers to alerts and are dropped with them, even when there
    // is no list to refill from.
    tree_->clear();
    groups_.clear();
    if (!list_) return;
    // Top-level items are added in the order of groups_, so item i belongs to group i.
    // RefreshAlertStates pairs them by that index; sorting the tree or adding other top-level rows
    // would give groups the wrong colours.
    groups_ = GroupAlerts(*list_);
    for (const TAlertGroup& group : groups_) {
        auto* group_item = new QTreeWidgetItem(tree_, QStringList{QString::fromStdString(group.key)});
        for (const TAlert* alert : group.alerts) {
            auto* row = new QTreeWidgetItem(group_item, QStringList{
                                                            QString(),
                                                            QString::fromStdString(alert->Comment),
                                                            QString::fromStdString(alert->UserFormula),
                                                            QString::fromStdString(alert->GetTriggerTimeText()),
                                                            QString::fromStdString(alert->Formula),
                                                        });
            // Stored as qulonglong because AlertOfItem reads it back with toULongLong. The row
            // holds an id and not a pointer, so a row is resolved through the list each time it is
            // used.
            row->setData(0, kAlertGridIdRole, QVariant::fromValue<qulonglong>(alert->Id()));
            PaintAlertRow(row, *alert);
        }
    }
    // Expanding has to come first: RefreshAlertStates then collapses the groups whose chart is
    // closed, and the other order would open them again.
    tree_->expandAll();
    RefreshAlertStates();
}

// Recomputes the state and colour of the group rows only; the alert rows keep the colours
// BuildTree gave them.
void TAlertGridForm::RefreshAlertStates() {
    for (int i = 0; i < static_cast<int>(groups_.size()) && i < tree_->topLevelItemCount(); ++i) {
        TAlertGroup& group = groups_[static_cast<std::size_t>(i)];
        QTreeWidgetItem* item = tree_->topLevelItem(i);
        RefreshAlertGroupState(group);
        // This only collapses. A group whose chart opens again is not expanded here, and one the
        // user expanded by hand is collapsed at the next refresh while its chart is still closed.
        if (group.state == kAlertGroupChartClosed) item->setExpanded(false);
        PaintGroup(item, group.state);
    }
}

// The index counts groups in tree order; one outside the list gives -1.
int TAlertGridForm::GroupState(int i) const {
    if (i < 0 || i >= static_cast<int>(groups_.size())) return -1;
    return groups_[static_cast<std::size_t>(i)].state;
}

void TAlertGridForm::PaintGroup(QTreeWidgetItem* item, int state) {
    // Green for an open chart, red for a closed one, navy for any other state.
    const QColor back = state == kAlertGroupChartOpen ? QColor(0, 128, 0)
                        : state == kAlertGroupChartClosed ? QColor(255, 0, 0)
                                                          : QColor(0, 0, 128);
    for (int c = 0; c < tree_->columnCount(); ++c) {
        item->setBackground(c, back);
        item->setForeground(c, Qt::white);
    }
}

void TAlertGridForm::PaintAlertRow(QTreeWidgetItem* item, const TAlert& alert) {
    // A default brush leaves the tree's normal text colour, which a listening alert without a
    // trigger time keeps. The trigger time is tested first, so an alert that has triggered and no
    // longer listens is red, not grey.
    QBrush text;
    if (!alert.GetTriggerTimeText().empty()) text = QBrush(QColor(255, 0, 0));
    else if (!alert.IsListening()) text = QBrush(QColor(192, 192, 192));
    for (int c = 0; c < tree_->columnCount(); ++c) item->setForeground(c, text);
}

TAlert* TAlertGridForm::AlertOfItem(const QTreeWidgetItem* item) const {
    // Only a childless row under a parent is an alert; a group row has no parent and gives null. A
    // non-null answer also means that list_ is set, which EditAlert and DeleteAlert rely on.
    if (!item || !list_ || item->childCount() > 0 || !item->parent()) return nullptr;
    return list_->FindById(item->data(0, kAlertGridIdRole).toULongLong());
}

TAlert* TAlertGridForm::SelectedAlert() const { return AlertOfItem(tree_->currentItem()); }

// ---- the commands ----

void TAlertGridForm::UpdatePopupMenu() {
    // Runs just before the popup opens, so captions and enabled states fit the row then current.
    // With no alert selected the plain captions come back, so that no earlier alert's formula
    // stays in the menu.
    const TAlert* alert = SelectedAlert();
    // A copied_id_ of 0 means that nothing has been copied.
    const TAlert* copied = list_ && copied_id_ ? list_->FindById(copied_id_) : nullptr;
    EditAction->setEnabled(alert);
    EditAction->setText(alert ? "Edit " + AlertQuoted(alert->UserFormula) : QString("Edit..."));
    DeleteAction->setEnabled(alert);
    DeleteAction->setText(alert ? "Delete " + AlertQuoted(alert->UserFormula) : QString("Delete..."));
    CopyAction->setEnabled(alert);
    // An analysis alert needs its analysis, which a paste cannot give it.
    PasteAction->setEnabled(copied && tree_->currentItem() && copied->GetKind() != kAlertIndicator);
    PasteAction->setText(copied ? "Paste " + AlertQuoted(copied->UserFormula) : QString("Paste Alert"));
    DeleteTriggeredAction->setEnabled(list_ && list_->HasTriggered());
    DeleteAllAction->setEnabled(list_ && list_->Count() > 0);
    ShowChartAction->setEnabled(alert && alert->ScenarioChartOpen());
}

void TAlertGridForm::EditAlert() {
    if (TAlert* alert = SelectedAlert()) list_->ShowAlertWindow(alert);
}

void TAlertGridForm::DeleteAlert() {
    TAlert* alert = SelectedAlert();
    if (!alert || !ConfirmDeleteQuoted(alert->UserFormula)) return;
    // The question ran an event loop: the alert may have gone meanwhile.
    if (list_->FindById(alert->Id()) == alert) list_->DeleteAlert(alert);
}

void TAlertGridForm::PasteAlert() {
    if (!list_) return;
    const TAlert* copied = list_->FindById(copied_id_);
    QTreeWidgetItem* current = tree_->currentItem();
    if (!copied || !current || copied->GetKind() == kAlertIndicator) return;
    const TAlert* target = AlertOfItem(current);
    // A paste onto a group row takes the group's first alert as its target, so the new alert gets
    // that alert's symbol, interval and scenario.
    if (!target && !current->parent() && current->childCount() > 0) target = AlertOfItem(current->child(0));
    if (!target) return;
    // The request joins two alerts: kind, formulas and settings come from the copied one, while
    // symbol, interval, scenario, comment and bar options come from the target. An alert copied
    // from symbol ABC and pasted on a row of XYZ tests ABC's formula on XYZ.
    TAlertRequest r;
    r.kind = copied->GetKind();
    r.syntax_formula = copied->SyntaxFormula;
    r.formula = copied->Formula;
    r.user_formula = copied->UserFormula;
    r.symbol = target->Symbol;
    r.interval = target->Interval;
    r.live = target->Live;
    r.scenario = target->Scenario;
    r.comment = target->Comment;
    r.complete_bar_only = target->CompleteBarOnly;
    r.has_bhl_option = target->HasBhlOption;
    r.quiet = true;
    // A dual-time-frame or QV oscillator alert is its settings: the paste
    // tests and shows the copied ones, not none.
    r.settings_of = copied;
    const bool complete_bar_only = target->CompleteBarOnly, has_bhl_option = target->HasBhlOption;
    // Adding the alert rebuilds this tree: the target is not used after it.
    if (TAlert* added = list_->AddAlert(r)) {
        // Both flags are written straight into the added alert, so saving has to follow them; a
        // save placed before would miss what these lines set.
        added->CompleteBarOnly = complete_bar_only;
        added->HasBhlOption = has_bhl_option;
        list_->SaveToFile();
    }
}

void TAlertGridForm::DeleteTriggered() {
    // The list is tested first, so without one no question is asked. The deletion covers the whole
    // list, whichever row is current.
    if (list_ && ConfirmDelete("all triggered alerts")) list_->DeleteTriggered();
}

void TAlertGridForm::DeleteAll() {
    if (list_ && ConfirmDelete("all alerts")) list_->DeleteAll();
}
