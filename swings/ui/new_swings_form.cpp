// new_swings_form.cpp — see new_swings_form.h.
#include "swings/ui/new_swings_form.h"

#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "core/ui/help.h"
#include "swings/manual_swings.h"
#include "swings/ui/swings_plugin.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Runs a live loop between a few controls and the swings of one chart pane. A change of a number,
// of the check box or of the degree ends in ReadChoicesAndBuild, which packs the controls into
// parameters, has the chart box replace the set and records the values for the chosen degree.
// Choosing a degree first puts its recorded values back through PutValues, with busy_ raised so
// that half-set controls build nothing. Saving goes to the pane's manual swings manager, which is
// looked up for each use and may be null.
constexpr int kHelpContext = 20002;

void SetBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

}  // namespace

TNewSwingsForm::TNewSwingsForm(QWidget* owner, TQvChartBox& box) : QDialog(owner), box_(box) {
    setObjectName("NewSwingsForm");
    setWindowTitle("Manual Swings");
    auto* layout = new QVBoxLayout(this);
    auto* degrees = new QHBoxLayout;
    PrimaryRadioButton = new QRadioButton("Primary", this);
    PrimaryRadioButton->setObjectName("PrimaryRadioButton");
    ReferenceRadioButton = new QRadioButton("Reference", this);
    ReferenceRadioButton->setObjectName("ReferenceRadioButton");
    degrees->addWidget(PrimaryRadioButton);
    degrees->addWidget(ReferenceRadioButton);
    layout->addLayout(degrees);

    auto* fields = new QFormLayout;
    MinBarsEdit = new TIntSpinBox(this);
    MinBarsEdit->setObjectName("MinBarsEdit");
    MinBarsEdit->setRange(1, 9999);
    PrimaryMinPercentEdit = new TRealSpinBox(this);
    PrimaryMinPercentEdit->setObjectName("PrimaryMinPercentEdit");
    PrimaryMinPercentEdit->setDecimals(2);
    PrimaryMinPercentEdit->setRange(0.01, 1000.0);
    PrimaryMinPercentEdit->setSingleStep(0.1);
    fields->addRow("Min Bars:", MinBarsEdit);
    fields->addRow("Minimum Swing %", PrimaryMinPercentEdit);
    // A text that is no number of its box is refused when the user leaves the
    // box, presses Enter or closes the window, and the box keeps the text and
    // the keyboard. The swings still follow every number as it is typed, so
    // the user watches them change: each key's number is taken at once.
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{MinBarsEdit, PrimaryMinPercentEdit}) {
        TakeNumberWhenGiven(box);
        // Set after TakeNumberWhenGiven, so that this choice is the one that stands. With tracking
        // on, typing 25 builds for 2 and then for 25.
        box->setKeyboardTracking(true);
    }
    layout->addLayout(fields);
    chkUseCloses = new QCheckBox("Use Closes", this);
    chkUseCloses->setObjectName("chkUseCloses");
    layout->addWidget(chkUseCloses);

    auto* bars = new QHBoxLayout;
    cmdFewerBars = new QPushButton("+", this);
    cmdFewerBars->setObjectName("cmdFewerBars");
    cmdFewerBars->setToolTip("More Bars");
    cmdMoreBars = new QPushButton("-", this);
    cmdMoreBars->setObjectName("cmdMoreBars");
    cmdMoreBars->setToolTip("Fewer Bars");
    cmdToggleBars = new QPushButton("TB", this);
    cmdToggleBars->setObjectName("cmdToggleBars");
    cmdToggleBars->setToolTip("Toggle bars");
    for (QPushButton* b : {cmdFewerBars, cmdMoreBars, cmdToggleBars}) {
        // A QDialog makes its push buttons auto-default, so Enter in a number box would otherwise
        // press one of them.
        b->setAutoDefault(false);
        bars->addWidget(b);
    }
    layout->addLayout(bars);

    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton("&Save", this);
    cmdSave->setObjectName("cmdSave");
    cmdSave->setEnabled(false);  // until the first build
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setToolTip("Close and keep manual swings on chart");
    cmdHelp = new QPushButton("&Help", this);
    cmdHelp->setObjectName("cmdHelp");
    for (QPushButton* b : {cmdSave, cmdClose, cmdHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The remembered values: the loaded sets' parameters, else 1 bar, 1 %.
    if (TManualSwings* m = Manager()) {
        // The manager works in fractions and the box in percent: a fraction of 0.015 comes back as
        // 1.5.
        primary_ = {m->GetPrimaryMinBars(), m->GetPrimarySwingFraction() * 100.0, m->GetPrimaryUseCloses()};
        reference_ = {m->GetReferenceMinBars(), m->GetReferenceSwingFraction() * 100.0, m->GetReferenceUseCloses()};
    }
    // Done before the signals below are connected, so constructing the form builds nothing.
    PutValues(primary_);

    connect(MinBarsEdit, &QSpinBox::valueChanged, this, [this] { ReadChoicesAndBuild(); });
    connect(PrimaryMinPercentEdit, &QDoubleSpinBox::valueChanged, this, [this] { ReadChoicesAndBuild(); });
    connect(chkUseCloses, &QCheckBox::toggled, this, [this] { ReadChoicesAndBuild(); });
    connect(PrimaryRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        // A switch of degree toggles both radio buttons. Acting only on the one that goes on runs
        // DegreeChosen once per switch.
        if (on) DegreeChosen();
    });
    connect(ReferenceRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) DegreeChosen();
    });
    connect(cmdFewerBars, &QPushButton::clicked, this, [this] {
        box_.View().ShowFewerBars(1);
        box_.Invalidate();
    });
    connect(cmdMoreBars, &QPushButton::clicked, this, [this] {
        box_.View().ShowMoreBars(1);
        box_.Invalidate();
    });
    connect(cmdToggleBars, &QPushButton::clicked, this, [this] {
        TQvState& state = box_.GetState();
        state.SetBarsMode(state.BarsHidden() ? TQvState::kBarsShown : TQvState::kBarsHidden);
        box_.Invalidate();
    });
    connect(cmdSave, &QPushButton::clicked, this, &TNewSwingsForm::SaveClick);
    // Close leaves, keeping the swings built from the last numbers taken: a
    // text a box refuses is dropped.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
}

TNewSwingsForm::~TNewSwingsForm() = default;

// The cast gives null when the pane's manager is not a manual one, so callers test the result. No
// pointer is kept between calls, and a manager replaced meanwhile is picked up.
TManualSwings* TNewSwingsForm::Manager() const { return dynamic_cast<TManualSwings*>(PaneSwingsManager(box_)); }

// Asks the Reference button, so with neither button checked, as before the first show, the primary
// degree counts as chosen.
bool TNewSwingsForm::PrimarySelected() const { return !ReferenceRadioButton->isChecked(); }

void TNewSwingsForm::PutValues(const TDegreeValues& values) {
    // Each setter below emits its change signal at once. Without the flag, going from 1 bar, 1 %
    // to 5 bars, 3 % would build 5 bars at 1 % on the way, and would record that mix over
    // `values`, which DegreeChosen passes as a reference to the record itself.
    busy_ = true;
    MinBarsEdit->setValue(values.min_bars);
    PrimaryMinPercentEdit->setValue(values.percent);
    chkUseCloses->setChecked(values.use_closes);
    busy_ = false;
}

void TNewSwingsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored; the
    // user's degree is then left alone.
    if (event->spontaneous()) return;
    busy_ = true;
    PrimaryRadioButton->setChecked(true);
    busy_ = false;
    // Called outright because a button that is already checked emits no toggled signal on a later
    // show.
    DegreeChosen();
}

void TNewSwingsForm::DegreeChosen() {
    const bool primary = PrimarySelected();
    SetBold(PrimaryRadioButton, primary);
    SetBold(ReferenceRadioButton, !primary);
    // The buttons have already moved, so Selected() is the new degree. The values of the old one
    // were recorded by its last build.
    PutValues(Selected());
    ReadChoicesAndBuild();
}

void TNewSwingsForm::ReadChoicesAndBuild() {
    if (busy_) return;
    TManualSwings* m = Manager();
    TChart* chart = box_.GetChart();
    // Without a manual manager or a chart nothing is built or recorded, and Save stays as it was.
    if (!m || !chart) return;
    TSwingParams params;
    params.MinBars = MinBarsEdit->value();
    params.SwingPct = static_cast<float>(PrimaryMinPercentEdit->value());
    params.UseCloses = chkUseCloses->isChecked();
    params.UpdateMinBars = params.MinBars;
    params.UpdatePct = params.SwingPct;
    params.ATRSwings = false;
    params.TriggerBars = 0;
    box_.ReplaceSwings(chart->ChartNumber(), chart->GetIntervalCode(), PrimarySelected(), params);
    cmdSave->setEnabled(true);
    // The percent is taken from the box again, not from params, where it was narrowed to float.
    Selected() = {params.MinBars, PrimaryMinPercentEdit->value(), params.UseCloses};
}

void TNewSwingsForm::SaveClick() {
    TManualSwings* m = Manager();
    if (!m) return;
    // What is saved is built from the numbers the boxes show: a box whose
    // text is none is refused by name, and a number given only now builds
    // first.
    if (!CheckNumberFields(this)) return;
    const bool primary = PrimarySelected();
    // The numbers go to the update parameters of the chosen degree alone, and before SaveSwingsAs,
    // so the manager already holds them when it saves.
    if (primary) {
        m->SetPrimaryUpdateMinBars(MinBarsEdit->value());
        m->SetPrimaryUpdatePercent(PrimaryMinPercentEdit->value());
    } else {
        m->SetReferenceUpdateMinBars(MinBarsEdit->value());
        m->SetReferenceUpdatePercent(PrimaryMinPercentEdit->value());
    }
    m->SaveSwingsAs(primary);
    box_.Invalidate();
}
