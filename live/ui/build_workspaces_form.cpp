// build_workspaces_form.cpp — see build_workspaces_form.h.
#include "live/ui/build_workspaces_form.h"

#include "chart/chart_catalog.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/ui/control_helpers.h"
#include "live/live_workspace_files.h"
#include "live/ui/scan_grid_view.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace build_workspaces_form {

QListWidget* NamedList(const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(name);
    return list;
}

// Compares the whole text and minds upper and lower case. AddChart relies on it to keep a name in
// the selected list only once.
bool ListHolds(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return true;
    return false;
}

}  // namespace build_workspaces_form

namespace bwf = build_workspaces_form;

// Data runs from left to right: a new portfolio row makes PortfolioChosen refill the chart list,
// AddChart copies charts from there into the selected list, and BuildAll writes a workspace for
// each entry of that last list. The selected list is the form's only result; the other two just
// feed it.
TBuildWorkspacesForm::TBuildWorkspacesForm(QWidget* parent, std::function<std::string()> choose_group)
    : TWorkspaceBuilderForm(parent, std::move(choose_group)) {
    setObjectName("BuildWorkspacesForm");
    setWindowTitle("Build workspaces from portfolio");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    portfolios_ = bwf::NamedList("PortfolioList");
    charts_ = bwf::NamedList("ChartList");
    selected_ = bwf::NamedList("SelectedList");
    chart_count_ = new QLabel;
    chart_count_->setObjectName("ChartCountLabel");
    selected_count_ = new QLabel;
    selected_count_->setObjectName("SelectedCountLabel");
    grid->addWidget(new QLabel("Portfolios"), 0, 0);
    grid->addWidget(portfolios_, 1, 0, 2, 1);
    grid->addWidget(new QLabel("Charts"), 0, 1);
    grid->addWidget(charts_, 1, 1, 2, 1);
    grid->addWidget(chart_count_, 3, 1);
    auto* arrows = new QVBoxLayout;
    struct Arrow { const char* text; const char* name; void (TBuildWorkspacesForm::*run)(); };
    // The null member pointer marks ">", whose AddChart needs a row and so does not fit the
    // argument-free signature of the other three.
    const Arrow kArrows[] = {{">", "AddButton", nullptr},
                             {">>", "AddAllButton", &TBuildWorkspacesForm::AddAll},
                             {"<", "RemoveButton", &TBuildWorkspacesForm::RemoveSelected},
                             {"<<", "RemoveAllButton", &TBuildWorkspacesForm::RemoveAll}};
    arrows->addStretch();
    for (const Arrow& a : kArrows) {
        QPushButton* b = MakeDialogButton(this, a.text, a.name);
        b->setFixedWidth(40);
        arrows->addWidget(b);
        // The member pointer is copied into the lambda because the table and the loop variable are
        // gone by the time a button is clicked.
        if (a.run) connect(b, &QPushButton::clicked, this, [this, run = a.run] { (this->*run)(); });
        else connect(b, &QPushButton::clicked, this, [this] { AddChart(charts_->currentRow()); });
    }
    arrows->addStretch();
    grid->addLayout(arrows, 1, 2, 2, 1);
    grid->addWidget(new QLabel("Selected charts"), 0, 3);
    grid->addWidget(selected_, 1, 3, 2, 1);
    grid->addWidget(selected_count_, 3, 3);
    layout->addLayout(grid);
    AddCommonRows(layout);

    // Connected before the list is filled, so that choosing the first row further down already
    // loads that portfolio's charts.
    connect(portfolios_, &QListWidget::currentRowChanged, this, [this] { PortfolioChosen(); });
    connect(charts_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddChart(charts_->row(item)); });
    selected_->installEventFilter(this);
    // An exception is logged instead of leaving the constructor, so the form still opens, if need
    // be without portfolios.
    try {
        FillPortfolioList(portfolios_, TChartCatalog::Read(GetDbFolder()).Portfolios());
    } catch (const std::exception& e) {
        Log().LogError(e.what());
    }
    if (portfolios_->count() > 0) portfolios_->setCurrentRow(0);
    // Needed for an empty portfolio list: no row is chosen then, and PortfolioChosen may not have
    // set the labels and the button.
    UpdateCounts();
    resize(620, 480);
}

bool TBuildWorkspacesForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == selected_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveSelected();
        // True ends the handling of the key here; other events go on to the base class.
        return true;
    }
    return TWorkspaceBuilderForm::eventFilter(watched, event);
}

// Reads the catalog afresh at each change of row. With no portfolio number above 0, or after a
// failed read, an empty vector goes to the chart list. The selected list is left alone, so charts
// of several portfolios can be gathered.
void TBuildWorkspacesForm::PortfolioChosen() {
    std::vector<TChartRow> charts;
    if (const int portfolio = SelectedListNumber(portfolios_); portfolio > 0) {
        try {
            charts = TChartCatalog::Read(GetDbFolder()).ChartsOf(portfolio);
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
    FillChartList(charts_, charts);
    if (charts_->count() > 0) charts_->setCurrentRow(0);
    UpdateCounts();
}

void TBuildWorkspacesForm::AddChart(int row) {
    const QListWidgetItem* chart = charts_->item(row);
    // item() gives null for a row outside the list, such as the -1 that currentRow() returns when
    // no chart is chosen.
    if (!chart || bwf::ListHolds(selected_, chart->text())) return;
    // Constructing the item with the list as parent appends it and gives the list ownership. It is
    // a copy, so it outlives the next refill of the chart list.
    auto* item = new QListWidgetItem(chart->text(), selected_);
    item->setData(Qt::UserRole, chart->data(Qt::UserRole));
    UpdateCounts();
}

void TBuildWorkspacesForm::AddAll() {
    for (int i = 0; i < charts_->count(); ++i) AddChart(i);
}

void TBuildWorkspacesForm::RemoveSelected() {
    const int row = selected_->currentRow();
    if (row < 0) return;
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete selected_->takeItem(row);
    // Keeps a row chosen so that Delete can be pressed repeatedly: removing row 2 of three leaves
    // two, and min(2, 1) picks row 1.
    if (selected_->count() > 0) selected_->setCurrentRow(std::min(row, selected_->count() - 1));
    UpdateCounts();
}

void TBuildWorkspacesForm::RemoveAll() {
    selected_->clear();
    UpdateCounts();
}

void TBuildWorkspacesForm::ClearRows() { RemoveAll(); }

void TBuildWorkspacesForm::UpdateCounts() {
    chart_count_->setText(QString("%1 charts in portfolio").arg(charts_->count()));
    selected_count_->setText(QString("%1 charts selected.").arg(selected_->count()));
    UpdateBuildButton();
}

bool TBuildWorkspacesForm::HasRows() const { return selected_->count() > 0; }

// A failed chart does not stop the rest: each selected chart is tried, and the result is false if
// one or more failed. Workspaces already written are not taken back here. With nothing selected it
// returns true.
bool TBuildWorkspacesForm::BuildAll(std::string& failure) {
    const std::string template_file = TemplateFile();
    bool all = true;
    for (int i = 0; i < selected_->count(); ++i) {
        const QListWidgetItem* item = selected_->item(i);
        std::string why;
        if (!WriteStoredChartWorkspace(GroupFolder(), item->text().toStdString(), item->data(Qt::UserRole).toInt(),
                                       template_file, &why)) {
            // Tested before the flag drops, so the caller gets the reason of the first failure and
            // later ones do not replace it.
            if (all) failure = why;
            all = false;
        }
    }
    return all;
}
