// maosc_form.cpp — see maosc_form.h.
#include "studies/ui/maosc_form.h"

#include <QFormLayout>
#include <QHBoxLayout>

// Puts together the oscillator's panel and keeps the signal controls in step with the chosen way
// of drawing. The histogram button leads: its toggling, the end of the constructor and the
// refilling of the controls all run EnableSignal. Each length is limited by itself, and their sum
// is tested separately.
TfrmTImaosc::TfrmTImaosc(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTImaosc", "Moving Avg Oscillator", 1060, "MAOSC"}) {
    using S = TMAOSCSettings;
    fast_ = IntField("FastEdit", "Fast MA", "Fast", 5, 1, 999, &S::fast);
    slow_ = IntField("SlowEdit", "Slow MA", "Slow", 34, 1, 999, &S::slow);
    signal_ = IntField("SignalEdit", "Signal MA", "Signal", 5, 1, 999, &S::signal);
    QComboBox* price_type = List("PriceTypeCombo", {"Close", "HL avg", "HLC avg"}, "PriceType", 0, &S::priceType);
    QComboBox* ma_type = List("MATypeCombo", {"Simple", "Exp"}, "MovAvType", 1, &S::maType);
    draw_signal_ = Check("SignalCheckBox", "&Signal MA", "DrawSignal", false, &S::drawSignal);
    auto [histogram, ma_lines] =
        RadioPair("HistogramRadio", "Histogram", "MALinesRadio", "MA lines", "DrawMAlines", false, &S::maLines);
    histogram_ = histogram;
    SetNumberFieldEnabledBy(signal_, histogram_);
    // Listening to one button of the pair is enough, since choosing either one toggles the
    // histogram button.
    connect(histogram_, &QRadioButton::toggled, this, [this] { EnableSignal(); });

    auto* form = new QFormLayout;
    form->addRow("&Fast MA", fast_);
    form->addRow("Slo&w MA", slow_);
    auto* signal_row = new QHBoxLayout;
    signal_row->addWidget(draw_signal_);
    signal_row->addWidget(signal_);
    form->addRow(signal_row);
    form->addRow("&Price Type", price_type);
    form->addRow("MA &Type", ma_type);
    auto* kind = new QHBoxLayout;
    kind->addWidget(ma_lines);
    kind->addWidget(histogram_);
    form->addRow(kind);
    SetControls(form);
    EnableSignal();
}

void TfrmTImaosc::EnableSignal() {
    const bool histogram = histogram_->isChecked();
    draw_signal_->setEnabled(histogram);
    signal_->setEnabled(histogram);
}

void TfrmTImaosc::LimitFields() {
    // This holds each length alone. With 40 bars the defaults 5, 34 and 5 all pass here, yet their
    // sum of 44 is refused by ValidateSettings.
    for (QSpinBox* field : {fast_, slow_, signal_}) LimitNumericField(BarCount(), field);
}

bool TfrmTImaosc::ValidateSettings() {
    return LengthsFit({&TMAOSCSettings::fast, &TMAOSCSettings::slow, &TMAOSCSettings::signal});
}
