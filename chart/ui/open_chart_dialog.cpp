// open_chart_dialog.cpp — see open_chart_dialog.h.
#include "chart/ui/open_chart_dialog.h"

#include "chart/indicator_template.h"
#include "core/bar_list.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/prompt.h"
#include "core/ui/grid_columns.h"
#include "core/ui/help.h"
#include "platform/file_lookup.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// showEvent reads this file and OkClick writes it, both under [Open]; a key renamed in one must be
// renamed in the other.
constexpr const char* kIni = "QV.INI";

// Both lists are read-only with one selected row, so the current row alone names the portfolio or
// chart. The parent owns the grid and deletes it.
QTableWidget* MakeGrid(QWidget* parent, const QStringList& columns, const char* name) {
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    // A name is one line, never broken over two in a row's height.
    grid->setWordWrap(false);
    return grid;
}

// The new item belongs to nobody until setItem hands it to a table, which then deletes it.
QTableWidgetItem* Cell(const std::string& text) { return new QTableWidgetItem(QString::fromStdString(text)); }

}  // namespace

// The tables are read once, here; changing the portfolio later only picks other rows out of
// catalog_. The lists are filled last because filling them runs ChartChanged, which touches the OK
// button, the labels, the conversions and the spread box, so all of these must exist by then.
TfrmOpenChart::TfrmOpenChart(QWidget* owner, const std::string& db_folder) : QDialog(owner) {
    setObjectName("frmOpenChart");
    setWindowTitle("Load a Data File");
    // Qt stacks override cursors, so this one needs the matching restore at the end. A
    // std::exception from the read is caught below and does not skip it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string folder = db_folder.empty() ? GetDbFolder() : db_folder;
    try {
        // When the read throws, the assignment does not happen and catalog_ stays as it was
        // default-constructed, so the dialog still opens.
        catalog_ = TChartCatalog::Read(platform::NativeSeparators(folder));
    } catch (const std::exception& e) {
        Log().LogError(e.what());
    }

    grdPortfolios = MakeGrid(this, {"Name"}, "grdPortfolios");
    grdCharts = MakeGrid(this, {"Name", "Type"}, "grdCharts");
    // The name takes the free width and the type letter keeps 40 pixels. MakeGrid stretches the
    // last column, which has to be turned off here or the type column would grow too.
    grdCharts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdCharts->horizontalHeader()->setStretchLastSection(false);
    grdCharts->setColumnWidth(1, 40);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName("searchEdit");
    searchEdit->setPlaceholderText("Search");
    NoChartLabel = new QLabel("There are no charts in this portfolio", this);
    NoChartLabel->setObjectName("NoChartLabel");
    NoChartLabel->hide();
    SelectedPathText = new QLabel(this);
    SelectedPathText->setObjectName("SelectedPathText");

    grpConversions = new QGroupBox(" Conversions ", this);
    grpConversions->setObjectName("grpConversions");
    conversions_ = new QButtonGroup(this);
    auto* conv_layout = new QVBoxLayout(grpConversions);
    // The button ids 0 to 3 follow the order of these captions, and Choice() uses the id as an
    // index into its bar type letters. A caption added or moved here needs the same change there.
    int id = 0;
    for (const char* text : {"None", "Daily to weekly", "Daily to monthly", "Daily to quarterly"}) {
        auto* b = new QRadioButton(text, grpConversions);
        conversions_->addButton(b, id++);
        conv_layout->addWidget(b);
    }
    conversions_->button(0)->setChecked(true);

    SpreadPanel = new QWidget(this);
    SpreadPanel->setObjectName("SpreadPanel");
    chkMakeSpread = new QCheckBox("Spreads, Ratios, and Products", SpreadPanel);
    chkMakeSpread->setObjectName("chkMakeSpread");
    cmdSelectDataFile1 = new QPushButton("1", SpreadPanel);
    cmdSelectDataFile1->setObjectName("cmdSelectDataFile1");
    cmdSelectDataFile2 = new QPushButton("2", SpreadPanel);
    cmdSelectDataFile2->setObjectName("cmdSelectDataFile2");
    for (QPushButton* b : {cmdSelectDataFile1, cmdSelectDataFile2}) b->setFixedWidth(28);
    SpreadFileOneLabel = new QLabel(SpreadPanel);
    SpreadFileOneLabel->setObjectName("SpreadFileOneLabel");
    SpreadFileTwoLabel = new QLabel(SpreadPanel);
    SpreadFileTwoLabel->setObjectName("SpreadFileTwoLabel");
    SpreadDifferenceRadioButton = new QRadioButton("Spread", SpreadPanel);
    SpreadDifferenceRadioButton->setObjectName("SpreadDifferenceRadioButton");
    SpreadQuotientRadioButton = new QRadioButton("Ratio", SpreadPanel);
    SpreadQuotientRadioButton->setObjectName("SpreadQuotientRadioButton");
    SpreadProductRadioButton = new QRadioButton("Product", SpreadPanel);
    SpreadProductRadioButton->setObjectName("SpreadProductRadioButton");
    // The three buttons exclude one another because they share a parent. The operation and the
    // factors get their defaults only here; showEvent leaves them alone, so they survive a second
    // showing of the same dialog.
    SpreadDifferenceRadioButton->setChecked(true);
    const char* factor_names[3] = {"Factor1Edit", "Factor2Edit", "Factor3Edit"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new TRealSpinBox(SpreadPanel);
        e->setObjectName(factor_names[i]);
        SetNumberFieldCaption(e, QString("Factor %1").arg(i + 1));
        // Qt rounds the range to the field's decimals: with two of them the upper bound 999999.999
        // would become 1000000.00. Zero is within the range, so OkClick has to judge it.
        e->setDecimals(3);
        e->setRange(0.0, 999999.999);
        e->setValue(1.0);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // Read only for a spread: unticked, what it holds is no answer.
        SetNumberFieldUnreadWhileDisabled(e);
        factor_edits_[i] = e;
    }
    auto* sp = new QGridLayout(SpreadPanel);
    sp->addWidget(chkMakeSpread, 0, 0, 1, 4);
    sp->addWidget(cmdSelectDataFile1, 1, 0);
    sp->addWidget(SpreadFileOneLabel, 1, 1, 1, 3);
    sp->addWidget(cmdSelectDataFile2, 2, 0);
    sp->addWidget(SpreadFileTwoLabel, 2, 1, 1, 3);
    sp->addWidget(SpreadDifferenceRadioButton, 3, 0, 1, 2);
    sp->addWidget(SpreadQuotientRadioButton, 3, 2);
    sp->addWidget(SpreadProductRadioButton, 3, 3);
    // "Factor" a "x" ( "Factor" b "x" first  op  "Factor" c "x" second )
    auto* factors = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        factors->addWidget(new QLabel("Factor", SpreadPanel));
        factors->addWidget(factor_edits_[i]);
        factors->addWidget(new QLabel("x", SpreadPanel));
    }
    sp->addLayout(factors, 4, 0, 1, 4);

    TemplatePanel = new QWidget(this);
    TemplatePanel->setObjectName("TemplatePanel");
    useTemplateCheckBox = new QCheckBox("Use an indicator template", TemplatePanel);
    useTemplateCheckBox->setObjectName("useTemplateCheckBox");
    templateList = new QListWidget(TemplatePanel);
    templateList->setObjectName("templateList");
    auto* tp = new QVBoxLayout(TemplatePanel);
    tp->setContentsMargins(0, 0, 0, 0);
    tp->addWidget(useTemplateCheckBox);
    tp->addWidget(templateList);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // As the default button, OK also answers Enter pressed in the search field.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdHelp = new QPushButton("Help", this);
    cmdHelp->setObjectName("cmdHelp");

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Portfolios", this));
    left->addWidget(grdPortfolios);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel("Charts", this));
    middle->addWidget(searchEdit);
    middle->addWidget(grdCharts);
    middle->addWidget(NoChartLabel);
    lists->addLayout(left, 2);
    lists->addLayout(middle, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(grpConversions);
    right->addWidget(SpreadPanel);
    right->addWidget(TemplatePanel);
    lists->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SelectedPathText, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto* all = new QVBoxLayout(this);
    all->addLayout(lists);
    all->addLayout(buttons);
    resize(760, 420);

    connect(grdPortfolios, &QTableWidget::itemSelectionChanged, this, &TfrmOpenChart::PortfolioChanged);
    connect(grdCharts, &QTableWidget::itemSelectionChanged, this, &TfrmOpenChart::ChartChanged);
    connect(grdCharts, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OkClick(); });
    // textEdited comes from the user's typing only, so text set from code would not move the
    // selection.
    connect(searchEdit, &QLineEdit::textEdited, this, &TfrmOpenChart::IncrementalSearch);
    connect(chkMakeSpread, &QCheckBox::toggled, this, &TfrmOpenChart::SpreadChecked);
    connect(cmdSelectDataFile1, &QPushButton::clicked, this, [this] { SelectSpreadFile(0); });
    connect(cmdSelectDataFile2, &QPushButton::clicked, this, [this] { SelectSpreadFile(1); });
    connect(cmdOK, &QPushButton::clicked, this, &TfrmOpenChart::OkClick);
    // The permission to close is given before reject(), which ends in done().
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        can_close_ = true;
        reject();
    });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });

    FillPortfolios();
    QApplication::restoreOverrideCursor();
}

TfrmOpenChart::~TfrmOpenChart() = default;

// The blocker keeps the row changes from running PortfolioChanged while the list is half filled.
// The call at the end runs it once instead, also for an empty list, which is how OK gets disabled
// and the "no charts" label appears.
void TfrmOpenChart::FillPortfolios() {
    const QSignalBlocker block(grdPortfolios);
    grdPortfolios->setRowCount(0);
    for (const TPortfolioRow& p : catalog_.Portfolios()) {
        const int row = grdPortfolios->rowCount();
        grdPortfolios->insertRow(row);
        grdPortfolios->setItem(row, 0, Cell(p.name));
    }
    if (grdPortfolios->rowCount() > 0) grdPortfolios->selectRow(0);
    ShowAllColumns(grdPortfolios);
    PortfolioChanged();
}

// Grid rows and catalog_.Portfolios() share one order, so the row is the index; sorting the grid
// would break this. Without a current row the answer is -1.
int32_t TfrmOpenChart::SelectedPortfolio() const {
    const int row = grdPortfolios->currentRow();
    const auto& list = catalog_.Portfolios();
    return row >= 0 && row < static_cast<int>(list.size()) ? list[row].number : -1;
}

// The pointer leads into shown_charts_ and dies when PortfolioChanged replaces that list, so use
// it at once and do not keep it. Null when no row is current.
const TChartRow* TfrmOpenChart::SelectedChart() const {
    const int row = grdCharts->currentRow();
    return row >= 0 && row < static_cast<int>(shown_charts_.size()) ? &shown_charts_[row] : nullptr;
}

// shown_charts_ is replaced first and the grid is rebuilt from it row by row, so that a grid row
// stays a valid index into it.
void TfrmOpenChart::PortfolioChanged() {
    shown_charts_ = catalog_.ChartsOf(SelectedPortfolio());
    {
        // Signals are held back for this scope only; otherwise ChartChanged could run while the
        // grid has fewer rows than shown_charts_.
        const QSignalBlocker block(grdCharts);
        grdCharts->setRowCount(0);
        for (const TChartRow& c : shown_charts_) {
            const int row = grdCharts->rowCount();
            grdCharts->insertRow(row);
            grdCharts->setItem(row, 0, Cell(c.name));
            grdCharts->setItem(row, 1, Cell(std::string(1, c.type)));
        }
        if (grdCharts->rowCount() > 0) grdCharts->selectRow(0);
    }
    // The chart list keeps room for its names whatever the portfolio list
    // takes for its own: the dialog grows rather than cut a name.
    ShowAllColumns(grdCharts);
    // The selection of row 0 was made silently, so the controls that depend on the chart are
    // brought up to date here.
    ChartChanged();
}

// Brings OK, the path text and the conversions in line with the current chart. An empty portfolio
// takes the short way out and leaves the conversions as they were.
void TfrmOpenChart::ChartChanged() {
    NoChartLabel->hide();
    if (shown_charts_.empty()) {
        cmdOK->setEnabled(false);
        NoChartLabel->show();
        SelectedPathText->clear();
        return;
    }
    SetOkState();
    const TChartRow* c = SelectedChart();
    // Only daily bars of a single chart can be converted. Disabling the group also cancels a
    // conversion picked earlier, because Choice() ignores the buttons of a disabled group.
    grpConversions->setEnabled(!chkMakeSpread->isChecked() && c && c->type == 'D');
    SelectedPathText->setText(c ? QString::fromStdString(c->dir) : QString());
}

// A spread needs both of its files, whatever row is selected; a single chart needs only a list
// that is not empty, since its first row gets selected.
void TfrmOpenChart::SetOkState() {
    if (chkMakeSpread->isChecked())
        cmdOK->setEnabled(!spread_[0].name.empty() && !spread_[1].name.empty());
    else
        cmdOK->setEnabled(!shown_charts_.empty());
}

// Runs when the box is toggled and once from showEvent, so it sets every dependent control from
// the box's state rather than flipping it.
void TfrmOpenChart::SpreadChecked() {
    const bool on = chkMakeSpread->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{SpreadDifferenceRadioButton, SpreadQuotientRadioButton,
                                                      SpreadProductRadioButton, cmdSelectDataFile1,
                                                      cmdSelectDataFile2, SpreadFileOneLabel, SpreadFileTwoLabel})
        w->setEnabled(on);
    SpreadFileOneLabel->setVisible(on);
    SpreadFileTwoLabel->setVisible(on);
    for (QDoubleSpinBox* e : factor_edits_) e->setEnabled(on);
    // Ticking the box puts the conversion back to "None"; unticking it does not bring the earlier
    // one back.
    if (on) conversions_->button(0)->setChecked(true);
    const TChartRow* c = SelectedChart();
    grpConversions->setEnabled(!on && c && c->type == 'D');
    SetOkState();
}

// Takes the selected chart as file 0 or 1 of the spread. The row is copied, so the two files may
// come from different portfolios and outlast a change of the list. Without a selected chart the
// earlier file stays.
void TfrmOpenChart::SelectSpreadFile(int which) {
    const TChartRow* c = SelectedChart();
    if (!c) return;
    // The values follow the member order of TSpreadFile; reordering its strings would still
    // compile but mix them up.
    spread_[which] = {c->chart_no, c->name, c->vendor, c->dir, c->file};
    (which == 0 ? SpreadFileOneLabel : SpreadFileTwoLabel)->setText(QString::fromStdString(c->name));
    SetOkState();
}

// Selects the first chart whose name begins with the text, in any case. With "Silver" and "SP",
// typing "s" selects the first and "sp" the second. When nothing matches, the selection stays.
void TfrmOpenChart::IncrementalSearch(const QString& text) {
    // Every name starts with an empty text, so without this test clearing the field would jump to
    // the first row.
    if (text.isEmpty()) return;
    for (int row = 0; row < static_cast<int>(shown_charts_.size()); ++row)
        if (QString::fromStdString(shown_charts_[row].name).startsWith(text, Qt::CaseInsensitive)) {
            grdCharts->selectRow(row);
            return;
        }
}

// Runs at each fresh showing, so templates added since the last one appear. The folder is kept
// because the list holds bare file names and Choice() joins the two into a path.
void TfrmOpenChart::FillTemplates() {
    templates_folder_ = GetTemplatesFolder();
    templateList->clear();
    // A template is every file with the templates' extension, in any case.
    const std::vector<std::string> names = FilesWithExtension(templates_folder_, kTemplateExtension);
    for (const std::string& name : names) templateList->addItem(QString::fromStdString(name));
    useTemplateCheckBox->setEnabled(!names.empty());
    // A first row is made current so that Choice() has a template path as soon as there is a
    // template.
    if (!names.empty()) templateList->setCurrentRow(0);
}

// Selecting the row runs PortfolioChanged, which refills the chart list before this returns. A
// number that is not in the list leaves the current portfolio selected.
void TfrmOpenChart::SelectPortfolioNumber(const std::string& number) {
    const int n = IniTextToInt(number, -1);
    const auto& list = catalog_.Portfolios();
    for (int row = 0; row < static_cast<int>(list.size()); ++row)
        if (list[row].number == n) {
            grdPortfolios->selectRow(row);
            return;
        }
}

// Searches only the charts of the current portfolio, so the portfolio has to be selected first.
void TfrmOpenChart::SelectChartNumber(const std::string& number) {
    const int n = IniTextToInt(number, -1);
    for (int row = 0; row < static_cast<int>(shown_charts_.size()); ++row)
        if (shown_charts_[row].chart_no == n) {
            grdCharts->selectRow(row);
            return;
        }
}

void TfrmOpenChart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // back from minimized: as it was
    // Clears the permission left by an earlier OK or Cancel, so that done() again holds back an
    // acceptance that did not pass OkClick.
    can_close_ = false;
    // Emptied before SpreadChecked runs below, since SetOkState reads the two names.
    spread_ = {};
    SpreadFileOneLabel->clear();
    SpreadFileTwoLabel->clear();
    FillTemplates();
    {
        // Unticking a box that is already unticked emits nothing, so the signal cannot be relied
        // on. It is blocked and SpreadChecked is called by hand, which makes it run exactly once
        // in both cases.
        const QSignalBlocker block(chkMakeSpread);
        chkMakeSpread->setChecked(false);
    }
    SpreadChecked();
    const std::string portfolio = ReadIniString(kIni, "Open", "DefaultPortfolioNumber", "");
    const std::string chart = ReadIniString(kIni, "Open", "DefaultChartNumber", "");
    useTemplateCheckBox->setChecked(ReadIniBool(kIni, "Open", "UseTemplate", false));
    // The portfolio goes first because the chart is looked up in the list it brings up. An empty
    // setting keeps the present selection.
    if (!portfolio.empty()) SelectPortfolioNumber(portfolio);
    if (!chart.empty()) SelectChartNumber(chart);
    grdCharts->setFocus();
}

void TfrmOpenChart::OkClick() {
    // A double-click on a chart comes here without passing through the button, so the button's
    // state is tested again.
    if (!cmdOK->isEnabled() || !cmdOK->isVisible()) return;
    // Factors that would show every price as 0, or divide every price by 0,
    // make no chart: the field is named and keeps the focus and its text.
    // Asked while the texts are as typed (a box's value follows a text that
    // is a number); a text that is none is CheckNumberFields' to tell.
    const bool factors_read = std::all_of(factor_edits_.begin(), factor_edits_.end(),
                                          [](QDoubleSpinBox* e) { return NumberFieldProblem(e).isEmpty(); });
    if (chkMakeSpread->isChecked() && factors_read) {
        const TOpenChartChoice c = Choice();
        if (const auto problem = SpreadFactorProblem(c.operation, c.factors[0], c.factors[1], c.factors[2])) {
            // The problem counts factors from 1 and the array from 0: factor 3 is
            // factor_edits_[2].
            RefuseNumberField(factor_edits_[static_cast<size_t>(problem->factor - 1)],
                              QString::fromStdString(problem->text));
            return;
        }
    }
    if (!CheckNumberFields(this)) return;
    // With a spread, SetOkState looks at the two files and not at the list, so OK can be enabled
    // over an empty portfolio.
    if (shown_charts_.empty()) {
        ShowMessageDialog("The list of data files.", TMsgDlgType::mtInformation, kBtnOk);
        grdPortfolios->setFocus();
        return;
    }
    // Must come before accept(), which calls done(); with the flag still false done() would return
    // and the dialog would stay open.
    can_close_ = true;
    const TChartRow* c = SelectedChart();
    WriteIniString(kIni, "Open", "DefaultPortfolioNumber", std::to_string(SelectedPortfolio()));
    // Without a selected chart an empty text is stored, which showEvent takes as no chart to
    // select. Nothing is stored on Cancel.
    WriteIniString(kIni, "Open", "DefaultChartNumber", c ? std::to_string(c->chart_no) : std::string());
    WriteIniBool(kIni, "Open", "UseTemplate", useTemplateCheckBox->isChecked());
    accept();
}

// Both accept() and reject() end here. A rejection gives itself permission; an acceptance goes
// through only if OkClick has set can_close_.
void TfrmOpenChart::done(int result) {
    // The close box and Escape count as Cancel; only OK and Cancel close.
    if (result != QDialog::Accepted) can_close_ = true;
    // Returning without calling QDialog::done leaves the dialog open and exec() running.
    if (!can_close_) return;
    QDialog::done(result);
}

// Built from the controls at each call, so it can be read during OkClick as well as after the
// dialog has closed. Without a selected chart the defaults stand: chart number 0 and bar type 'D'.
TOpenChartChoice TfrmOpenChart::Choice() const {
    TOpenChartChoice r;
    if (const TChartRow* c = SelectedChart()) {
        r.chart_no = c->chart_no;
        r.bar_type = c->type;
        r.name = c->name;
        r.vendor = c->vendor;
    }
    if (grpConversions->isEnabled()) {
        // Indexed by the button id: a daily chart with "Daily to monthly", id 2, gives 'M'. Id 0,
        // or -1 when no button is checked, keeps the chart's own type.
        const char letters[4] = {0, 'W', 'M', 'Q'};
        const int id = conversions_->checkedId();
        if (id > 0 && id < 4) r.bar_type = letters[id];
    }
    r.is_spread = chkMakeSpread->isChecked();
    // The files, the operation and the factors are filled in even when no spread is wanted, so a
    // caller has to look at is_spread first. The same goes for template_path and use_template.
    r.spread = spread_;
    r.operation = SpreadProductRadioButton->isChecked() ? '*' : SpreadQuotientRadioButton->isChecked() ? '/' : '-';
    for (int i = 0; i < 3; ++i) r.factors[i] = factor_edits_[i]->value();
    r.use_template = useTemplateCheckBox->isChecked();
    if (const QListWidgetItem* item = templateList->currentItem())
        r.template_path = (fs::path(templates_folder_) / item->text().toStdString()).string();
    return r;
}

int TfrmOpenChart::ShowModal() {
    // Brings back the panels in case the same dialog was last shown without them.
    SpreadPanel->show();
    TemplatePanel->show();
    return exec() == QDialog::Accepted ? kMrOk : kMrCancel;
}

// The hidden spread panel cannot turn the result into a spread, because showEvent unticks its box.
int TfrmOpenChart::ShowWithoutSpreadAndTemplate() {
    SpreadPanel->hide();
    TemplatePanel->hide();
    return exec() == QDialog::Accepted ? kMrOk : kMrCancel;
}

// The maker builds a new dialog at each call, so the tables are read afresh, and its owner is the
// window active at that moment.
void InstallOpenChartDialogMaker() {
    SetOpenChartDialogMaker([] { return std::make_unique<TfrmOpenChart>(QApplication::activeWindow()); });
}
