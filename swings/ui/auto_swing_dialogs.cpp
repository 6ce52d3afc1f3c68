// auto_swing_dialogs.cpp — see auto_swing_dialogs.h.
#include "swings/ui/auto_swing_dialogs.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "core/chart.h"
#include "core/text_utils.h"
#include "core/ui/help.h"
#include "shell/base/pending_forms.h"
#include "swings/atr_swings.h"
#include "swings/swings_manager.h"
#include "swings/ui/swings_plugin.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Builds two dialogs about a pane's automatic swings and hooks both into the program through
// InstallAutoSwingDialogs. The setup dialog keeps no copy of the degrees: a click or a given
// number goes straight to the pane's swings manager, which is looked up through the box at each
// use, and the chart is then repainted. FillGrid and FillLength carry values the other way, with
// the fields' signals blocked so that showing a number does not also set it. The second dialog
// touches no manager: its prompt loads the caller's numbers, runs it modally and writes them back
// on OK alone.
constexpr int kSetupHelpContext = 20008;
constexpr int kBarsStep = 10;
// Holds whether a cell is marked. The user sees the icon, but HasMark reads this value, so
// FillGrid sets the two together.
constexpr int kMarkRole = Qt::UserRole + 1;
const char* const kRowTitles[] = {"Short Term", "Intermeditate Term", "Long Term", "Major Term"};

}  // namespace

// With keyboard tracking off, typing 25 reports 25 once, not 2 and then 25; a handler that acts at
// once on the swings would otherwise run on the half-typed number.
TMinBarsSpinBox::TMinBarsSpinBox(QWidget* parent) : TIntSpinBox(parent) {
    setRange(kATRMinBarsRange.lo, kATRMinBarsRange.hi);
    setKeyboardTracking(false);
}

// Sets no range or decimals, since its users differ: factors run from 0.1 to 99 with three
// decimals, percents from 0 to 1000 with two.
TAnySepSpinBox::TAnySepSpinBox(QWidget* parent) : TRealSpinBox(parent) { setKeyboardTracking(false); }

// ---- Setup Auto Swings ----

TAutoSwingsSetupForm::TAutoSwingsSetupForm(QWidget* owner, TQvChartBox& box) : QDialog(owner), box_(&box) {
    setObjectName("AutoSwingsSetupForm");
    setWindowTitle("Setup Auto Swings");
    grid_ = new QTableWidget(0, 6, this);
    grid_->setObjectName("DegreesGrid");
    grid_->setHorizontalHeaderLabels({"", "Pri", "Ref", "View", "Min Bars", "Factor"});
    grid_->verticalHeader()->hide();
    // Nothing is typed into the table's own items; the numbers are edited in spin boxes that
    // FillGrid sets into the cells.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setColumnWidth(kTitleColumn, 140);
    for (int c : {kPriColumn, kRefColumn, kViewColumn}) grid_->setColumnWidth(c, 40);
    grid_->setColumnWidth(kMinBarsColumn, 90);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setWordWrap(false);
    // Tab leaves a cell's field for the next one, as in any window, and so
    // tells a text the field refuses; the grid has no current cell to move.
    grid_->setTabKeyNavigation(false);
    // The table counts rows from 0 and the degrees count from 1, so a click on the top row reaches
    // ClickCell as degree 1. The column passes unchanged, because TColumn follows the order of the
    // headers.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) { ClickCell(row + 1, column); });

    length_ = new TIntSpinBox(this);
    length_->setObjectName("ATRLengthEdit");
    SetNumberFieldCaption(length_, "Length");  // a message that refuses it names it as the window does
    // A first range, set before the signal is connected so that a value moved by it does not reach
    // the manager. FillLength later puts the chart's own limit in place of the upper end.
    length_->setRange(kATRLengthRange.lo, kATRLengthRange.hi);
    // Every change acts at once: a number is taken when it is given (Enter,
    // leaving the field, the arrows), and what is none is told then.
    TakeNumberWhenGiven(length_);
    connect(length_, &QSpinBox::valueChanged, this, &TAutoSwingsSetupForm::LengthChanged);

    auto tool = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        return b;
    };
    QToolButton* more = tool("cmdFewerBars", "+", "More Bars");
    QToolButton* fewer = tool("cmdMoreBars", "-", "Fewer Bars");
    QToolButton* toggle = tool("cmdToggleBars", "Bars", "Toggle bars");
    // box_ turns null when the pane is destroyed while the dialog is open, so the handlers test it
    // before each use.
    connect(more, &QToolButton::clicked, this, [this] {
        if (box_) box_->View().ShowMoreBars(kBarsStep);
        Repaint();
    });
    connect(fewer, &QToolButton::clicked, this, [this] {
        if (box_) box_->View().ShowFewerBars(kBarsStep);
        Repaint();
    });
    connect(toggle, &QToolButton::clicked, this, [this] {
        if (!box_) return;
        TQvState& state = box_->GetState();
        state.SetBarsMode(state.BarsHidden() ? TQvState::kBarsShown : TQvState::kBarsHidden);
        Repaint();
    });

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog, Enter presses an auto-default button. Here Enter is how a number is given,
        // so it must not also save, load or close.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* save = button("SaveAsDefaultButton", "Save as Default");
    QPushButton* use = button("UseDefaultsButton", "Use Default");
    QPushButton* close = button("cmdClose", "&Close");
    QPushButton* help = button("cmdHelp", "&Help");
    connect(save, &QPushButton::clicked, this, [this] {
        if (TSwingsManager* m = Manager()) m->SaveDefaults();
    });
    connect(use, &QPushButton::clicked, this, [this] {
        TSwingsManager* m = Manager();
        if (!m) return;
        // Loading changes the manager behind the fields' back, so the grid and the length are read
        // from it again. Their signals are blocked meanwhile and repaint nothing, hence the
        // repaint asked for here.
        m->LoadDefaults();
        FillGrid();
        FillLength();
        Repaint();
    });
    // Close leaves with every change made so far: a text a field refuses is
    // dropped, its degree keeping the last number given.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kSetupHelpContext); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Length:", this));
    top->addWidget(length_);
    top->addStretch();
    top->addWidget(more);
    top->addWidget(fewer);
    top->addWidget(toggle);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(use);
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(560, 270);

    // Both need the grid and the length field to exist. Without a manager the grid gets no rows
    // and the length keeps its first range.
    FillGrid();
    FillLength();
}

// Looked up at each call and not stored, because the pane may go away or get swings of another
// kind while the dialog is open. Null covers all of these cases, and callers then do nothing or
// show no degrees.
TSwingsManager* TAutoSwingsSetupForm::Manager() const {
    TSwingsManager* m = box_ ? PaneSwingsManager(*box_) : nullptr;
    return m && m->GetKind() == kAutoSwingsKind ? m : nullptr;
}

void TAutoSwingsSetupForm::Repaint() {
    if (box_) box_->Invalidate();
}

void TAutoSwingsSetupForm::FillLength() {
    TSwingsManager* m = Manager();
    if (!m) return;
    // With a last bar index of 200 the longest length is 190. With 5, or with no chart and so 0,
    // the subtraction goes below zero and the limit stays at 2.
    const int last_bar = box_->GetChart() ? box_->GetChart()->LastBarIndex() : 0;
    // Swings are looked for only where the chart has 10 bars more than the
    // ATR's length: a longer one finds none. The field takes no more, and
    // says so; what it takes is what it tells.
    length_max_ = std::max(last_bar - 10, 2);
    const QSignalBlocker block(length_);  // the range set here changes no degree
    length_->setRange(kATRLengthRange.lo, length_max_);
    SetNumberFieldNote(length_, QString("Swings are found only on a chart of 10 bars more than the ATR length; "
                                        "this chart has %1.")
                                    .arg(last_bar));
    const int length = m->GetFirstATRLength();
    // With a limit of 190 and a kept length of 250, setValue stops at 190, so value() differs from
    // the length and 250 is written into the inner line edit. That edit is found as a child
    // because the spin box's own accessor is protected. The manager still holds 250.
    length_->setValue(length);
    // A length kept from a longer chart is shown as it is, to be told when
    // given, never cut to the field's range in silence.
    if (length != length_->value())
        if (auto* text = length_->findChild<QLineEdit*>()) text->setText(QString::number(length));
}

// Runs for numbers given by the user, not for those FillLength shows. The one length goes to all
// degrees, so no row of the grid needs filling again.
void TAutoSwingsSetupForm::LengthChanged(int value) {
    TSwingsManager* m = Manager();
    if (!m) return;
    m->SetATRLengthAll(value);
    Repaint();
}

// Returns null when every text can be read. The order decides which refusal is told first: the
// length, then row by row the minimum bars before the factor.
QAbstractSpinBox* TAutoSwingsSetupForm::RefusedField() const {
    std::vector<QAbstractSpinBox*> fields{length_};
    for (int d = 1; d <= grid_->rowCount(); ++d) {
        if (TMinBarsSpinBox* bars = MinBarsEditor(d)) fields.push_back(bars);
        if (TAnySepSpinBox* factor = FactorEditor(d)) fields.push_back(factor);
    }
    for (QAbstractSpinBox* field : fields)
        if (!NumberFieldProblem(field).isEmpty()) return field;
    return nullptr;
}

// Rows count from 1 here. A cell that has no item yet counts as unmarked.
bool TAutoSwingsSetupForm::HasMark(int row, int column) const {
    const QTableWidgetItem* item = grid_->item(row - 1, column);
    return item && item->data(kMarkRole).toBool();
}

// Null when the cell holds no editor yet, which is how FillGrid knows that it must make one.
// FactorEditor works the same way.
TMinBarsSpinBox* TAutoSwingsSetupForm::MinBarsEditor(int row) const {
    return qobject_cast<TMinBarsSpinBox*>(grid_->cellWidget(row - 1, kMinBarsColumn));
}

TAnySepSpinBox* TAutoSwingsSetupForm::FactorEditor(int row) const {
    return qobject_cast<TAnySepSpinBox*>(grid_->cellWidget(row - 1, kFactorColumn));
}

// Brings the grid in line with the manager and may be called any number of times: items and
// editors are made on first need and reused afterwards. Without a manager there are no degrees, so
// the loop that uses it does not run.
void TAutoSwingsSetupForm::FillGrid() {
    TSwingsManager* m = Manager();
    const int degrees = m ? m->LastDegree() : 0;
    // Rows beyond the new count go together with their items and editors; those that stay keep
    // theirs.
    grid_->setRowCount(degrees);
    const QIcon mark = style()->standardIcon(QStyle::SP_DialogApplyButton);
    auto set_mark = [&](int row, int column, bool on) {
        QTableWidgetItem* item = grid_->item(row - 1, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid_->setItem(row - 1, column, item);
        }
        item->setData(kMarkRole, on);
        item->setIcon(on ? mark : QIcon());
    };
    for (int d = 1; d <= degrees; ++d) {
        auto* title = grid_->item(d - 1, kTitleColumn);
        if (!title) {
            title = new QTableWidgetItem;
            grid_->setItem(d - 1, kTitleColumn, title);
        }
        // The four names are used only when there are at least four degrees. With three degrees
        // all titles stay blank; with five, the fifth does.
        title->setText(degrees >= 4 && d <= 4 ? kRowTitles[d - 1] : "");
        set_mark(d, kPriColumn, m->HasPrimary() && d == m->PrimaryDegree);
        set_mark(d, kRefColumn, m->HasReference() && d == m->ReferenceDegree);
        set_mark(d, kViewColumn, m->IsDegreeVisible(d));

        TMinBarsSpinBox* bars = MinBarsEditor(d);
        if (!bars) {
            bars = new TMinBarsSpinBox(grid_);
            bars->setObjectName(QString("MinBars%1").arg(d));
            SetNumberFieldCaption(bars, QString("Min Bars %1").arg(d));
            TakeNumberWhenGiven(bars);
            // The degree is captured by value and the manager looked up when the signal comes, so
            // an editor that outlives a change of manager does not hold a dangling pointer.
            connect(bars, &QSpinBox::valueChanged, this, [this, d](int value) {
                if (TSwingsManager* manager = Manager()) manager->SetMinBars(d, value);
                Repaint();
            });
            grid_->setCellWidget(d - 1, kMinBarsColumn, bars);
        }
        TAnySepSpinBox* factor = FactorEditor(d);
        if (!factor) {
            factor = new TAnySepSpinBox(grid_);
            factor->setObjectName(QString("Factor%1").arg(d));
            SetNumberFieldCaption(factor, QString("Factor %1").arg(d));
            // Set before the connection below: a new field starts at 0 and this range lifts it to
            // 0.1, which must not be written to the degree as its factor.
            factor->setRange(0.1, 99);
            factor->setSingleStep(0.1);
            factor->setDecimals(3);
            TakeNumberWhenGiven(factor);
            connect(factor, &QDoubleSpinBox::valueChanged, this, [this, d](double value) {
                if (TSwingsManager* manager = Manager()) manager->SetATRFactor(d, value);
                Repaint();
            });
            grid_->setCellWidget(d - 1, kFactorColumn, factor);
        }
        // Blocked until the end of this pass of the loop. Otherwise showing a value would send it
        // back to the manager, cut to the field's range or rounded to three decimals, and repaint
        // for each row.
        const QSignalBlocker block_bars(bars), block_factor(factor);
        bars->setValue(m->GetMinBars(d));
        factor->setValue(m->GetATRFactor(d));
    }
}

// Turns a click into a choice of primary, reference or shown degree, then fills the whole grid
// again, since a choice in one row can move marks in others. Rows outside the manager's present
// degrees are ignored.
void TAutoSwingsSetupForm::ClickCell(int row, int column) {
    TSwingsManager* m = Manager();
    if (!m || row < 1 || row > m->LastDegree() || !box_) return;
    // A click on the grid fills it again: a text a field refuses is told
    // first and kept, never put out of sight by the degree's old value.
    if (QAbstractSpinBox* refused = RefusedField()) {
        // Told once: the check of the field left by this click may have told it already.
        if (!refused->hasFocus()) RefuseNumberField(refused, NumberFieldProblem(refused));
        return;
    }
    const int d = row;
    switch (column) {
        case kPriColumn:
            // A second click on the primary takes it away. The reference goes with it and every
            // degree is hidden, leaving no mark in the grid's three columns.
            if (m->HasPrimary() && d == m->PrimaryDegree) {
                box_->ClearPrimarySwings();
                box_->ClearReferenceSwings();
                for (int i = m->FirstDegree(); i <= m->LastDegree(); ++i) m->HideDegree(i);
            } else {
                m->SelectPrimary(d);
            }
            break;
        case kRefColumn:
            if (d == 1) break;  // the smallest degree is never the reference
            if (m->HasReference() && d == m->ReferenceDegree) {
                box_->ClearReferenceSwings();
            } else {
                m->SelectReference(d);
                // A reference needs a primary below it: choosing degree 3 with no primary also
                // makes degree 2 the primary. Since degree 1 was turned away above, d - 1 is at
                // least 1.
                if (!m->HasPrimary()) m->SelectPrimary(d - 1);
            }
            break;
        case kViewColumn:
            // The primary and the reference cannot be hidden from this column; only the other
            // degrees switch between shown and hidden.
            if (d == m->PrimaryDegree || d == m->ReferenceDegree) break;
            if (m->IsDegreeVisible(d)) m->HideDegree(d);
            else m->ShowDegree(d);
            break;
        default:
            // A click on the title or on a number column changes nothing, so the grid is not
            // filled again.
            return;
    }
    FillGrid();
    Repaint();
}

// ---- Swing updates ----

TConvertToManualSwingsForm::TConvertToManualSwingsForm(QWidget* owner) : QDialog(owner) {
    setObjectName("ConvertToManualSwingsForm");
    setWindowTitle("Swing updates");
    auto percent = [this](const char* name) {
        auto* edit = new TAnySepSpinBox(this);
        edit->setObjectName(name);
        edit->setRange(0, 1000);
        edit->setDecimals(2);
        return edit;
    };
    auto bars = [this](const char* name) {
        auto* edit = new TMinBarsSpinBox(this);
        edit->setObjectName(name);
        return edit;
    };
    primary_bars_ = bars("PrimaryMinBarsEdit");
    primary_pct_ = percent("PrimaryMinPercentEdit");
    reference_bars_ = bars("ReferenceMinBarsEdit");
    reference_pct_ = percent("ReferenceMinPercentEdit");
    // The two panels' fields read alike: a refusal names the panel too.
    SetNumberFieldCaption(reference_bars_, "Reference Min Bars");
    SetNumberFieldCaption(reference_pct_, "Reference Minimum Swing %");
    auto* primary = new QFormLayout;
    primary->addRow("Min Bars:", primary_bars_);
    primary->addRow("Minimum Swing %", primary_pct_);
    reference_panel_ = new QGroupBox("Reference", this);
    reference_panel_->setObjectName("ReferencePanel");
    auto* reference = new QFormLayout(reference_panel_);
    reference->addRow("Min Bars:", reference_bars_);
    reference->addRow("Minimum Swing %", reference_pct_);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    cancel->setToolTip("Close and keep manual swings on chart");
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("cmdHelp");
    connect(ok, &QPushButton::clicked, this, [this] { AcceptWhenNumbersRead(this); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(primary);
    layout->addWidget(reference_panel_);
    layout->addLayout(buttons);
    // Ties the dialog's size to what the layout asks for, so it follows when the reference panel
    // is hidden or shown; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TConvertToManualSwingsForm::SetReferenceVisible(bool show) { reference_panel_->setVisible(show); }

namespace {

// The question the conversion of automatic swings asks, as a modal dialog.
class TSwingUpdatesDialogPrompt : public TSwingUpdatesPrompt {
public:
    // The numbers go in as suggestions and come out as answers. On Cancel all four are left as
    // they were, and without a reference its two are neither shown nor written. An accepted
    // percent comes back as the field holds it, so 1.239 returns as 1.24.
    bool AskSwingUpdates(int& primary_bars, double& primary_pct, bool has_reference, int& reference_bars,
                         double& reference_pct) override {
        TConvertToManualSwingsForm form(QApplication::activeWindow());
        form.SetPrimaryMinBars(primary_bars);
        form.SetPrimaryMinPercent(primary_pct);
        form.SetReferenceVisible(has_reference);
        if (has_reference) {
            form.SetReferenceMinBars(reference_bars);
            form.SetReferenceMinPercent(reference_pct);
        }
        if (form.exec() != QDialog::Accepted) return false;
        primary_bars = form.GetPrimaryMinBars();
        primary_pct = form.GetPrimaryMinPercent();
        if (has_reference) {
            reference_bars = form.GetReferenceMinBars();
            reference_pct = form.GetReferenceMinPercent();
        }
        return true;
    }
};

}  // namespace

void InstallAutoSwingDialogs() {
    // Static because its address is handed over and used after this function returns.
    static TSwingUpdatesDialogPrompt prompt;
    SetSwingUpdatesPrompt(&prompt);
    PendingForms().AutoSwingsSetup.Fill([](QWidget* owner, TQvChartBox& box) -> std::unique_ptr<QDialog> {
        TSwingsManager* m = PaneSwingsManager(box);
        // Without automatic swings there is nothing to set up, so the caller gets a null pointer
        // and no dialog.
        if (!m || m->GetKind() != kAutoSwingsKind) return nullptr;
        return std::make_unique<TAutoSwingsSetupForm>(owner, box);
    });
}
