// indicator_panels_single.cpp — see indicator_panels_single.h.
#include "studies/ui/indicator_panels_single.h"

#include "core/ui/number_field.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace indicator_panels_single {

// Builds each option panel in its constructor. Helpers of the base class create the controls, each
// with an object name, a stored key, a default, its limits where it has them and the settings
// member it fills; the finished form layout then goes to SetControls. Panels with a rule of their
// own override ValidateSettings, which decides whether a change rebuilds the analysis. The ATR
// panel adds a second gate, ValidateForOk, because its band values are free text that can be wrong
// while it is being typed.
const QStringList kMaTypes = {"Simple", "Exp"};
const QStringList kBollingerPrices = {"Close", "H and L", "HLC Avg"};

// An integer of a plain text box; -1 for a text that is not one (the box's rule).
int TextBoxInteger(const QLineEdit* box) {
    // The cast gives null for a null pointer and for a line edit that is not a TNumberField, so
    // both answer -1 like a text that is no integer. Callers need only compare with their least
    // value.
    const auto* field = qobject_cast<const TNumberField*>(box);
    return field ? field->IntNumber() : -1;
}

}  // namespace indicator_panels_single

using indicator_panel_layout::Beside;

TfrmTIroc::TfrmTIroc(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIroc", "Rate of Change", 1080, "ROC"}) {
    QSpinBox* length = IntField("LengthEdit", "Length", "Length", 5, 2, 999, &TROCSettings::length, true);
    // Both buttons stand for the one flag drawPriceRatio, so there is a single stored key for the
    // pair.
    auto [difference, ratio] = RadioPair("DifferenceRadio", "&Difference of Closes", "RatioRadio", "&Ratio of Closes",
                                         "DrawPriceRatio", false, &TROCSettings::drawPriceRatio);
    QCheckBox* curve = Check("ShowCurveCheckBox", "Show &Curve", "DrawCurve", true, &TROCSettings::drawCurve);
    QCheckBox* ma = Check("ShowMACheckBox", "Show &Moving Average", "DrawMA", false, &TROCSettings::drawMA);
    // Despite its caption, this is the length of the moving average: it is stored as "MALength"
    // and fills MAlength.
    QSpinBox* smoothing = IntField("SmoothingEdit", "Smoothing Factor", "MALength", 5, 2, 999, &TROCSettings::MAlength);
    auto* form = new QFormLayout;
    form->addRow("&Length", length);
    form->addRow(difference);
    form->addRow(ratio);
    form->addRow(curve);
    form->addRow(ma);
    form->addRow("&Smoothing Factor", smoothing);
    SetControls(form);
}

TfrmTIhvr::TfrmTIhvr(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIhvr", "Historical Volatility Ratio", 1040, "HVR"}) {
    QCheckBox* draw1 = Check("Short1CheckBox", "Short &1", "DrawShort1", true, &THVRSettings::drawShort1);
    QSpinBox* short1 = IntField("Short1Edit", "Short 1", "Short1", 6, 2, 99, &THVRSettings::short1);
    QCheckBox* draw2 = Check("Short2CheckBox", "Short &2", "DrawShort2", false, &THVRSettings::drawShort2);
    QSpinBox* short2 = IntField("Short2Edit", "Short 2", "Short2", 10, 2, 99, &THVRSettings::short2);
    QSpinBox* long_length = IntField("LongEdit", "Long", "Long", 100, 1, 999, &THVRSettings::long_, true);
    QSpinBox* ratio = PercentField("RatioEdit", "Ratio", "Ratio", 50, &THVRSettings::ratio);
    auto* form = new QFormLayout;
    // The check box takes the place of the row's label, so each short length sits beside the box
    // that draws it.
    form->addRow(draw1, short1);
    form->addRow(draw2, short2);
    form->addRow("&Long", long_length);
    form->addRow("&Ratio", ratio);
    SetControls(form);
}

TfrmTIdtf::TfrmTIdtf(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIdtf", "Dynamic Trend Filter", 1030, "DTF"}) {
    auto* form = new QFormLayout;
    form->addRow("&Length", IntField("LengthEdit", "Length", "Length", 21, 2, 999, &TDTFSettings::length, true));
    form->addRow("&Min", IntField("MinEdit", "Min", "Min", 2, 1, 99, &TDTFSettings::min));
    // The default 0.2 is also the lowest value allowed. With one decimal and a top of 0.5, the
    // field can hold just 0.2, 0.3, 0.4 and 0.5.
    form->addRow("&Scaler", FloatField("ScalerEdit", "Scaler", "Scaler", 0.2, 0.2, 0.5, 1, &TDTFSettings::scaler));
    SetControls(form);
}

TfrmTIdi::TfrmTIdi(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIdi", "Directional Indicator", 1020, "DI"}) {
    auto* form = new QFormLayout;
    form->addRow("&Length", IntField("LengthEdit", "Length", "Length", 14, 2, 999, &TDISettings::length, true));
    SetControls(form);
}

TfrmTIadx::TfrmTIadx(QWidget* parent) : TIndicatorPanel(parent, {"frmTIadx", "ADX", 1010, "ADX"}) {
    auto* form = new QFormLayout;
    form->addRow("&Length", IntField("LengthEdit", "Length", "Length", 14, 2, 999, &TADXSettings::length, true));
    form->addRow("&Ref Line", IntField("RefLineEdit", "Ref Line", "Reference", 30, 2, 99, &TADXSettings::reference));
    SetControls(form);
}

TfrmTIatr::TfrmTIatr(QWidget* parent) : TIndicatorPanel(parent, {"frmTIatr", "ATR", 1010, "ATR"}) {
    QSpinBox* length = IntField("LengthEdit", "ATR Length", "Length", 14, 1, 999, &TATRSettings::length, true);
    draw_ma_ = Check("MABandCheckBox", "MA &Band", "drawMA", true, &TATRSettings::drawMA);
    // Makes one text box of the band and ties it to a settings member. `least` is the smallest
    // value the box takes; the other bounds and the -1 for a bad text are the same for the three
    // boxes.
    auto text_box = [this](const char* name, const char* key, int def, int32_t TATRSettings::*member, int least) {
        // Their own rule: a text that is not a whole number of the box (a
        // length above 0, a percent of 0 or more) counts as -1.
        auto* box = new TNumberField(this, {double(least), 2147483647.0, 0, std::nullopt, -1.0});
        // The default goes in before textChanged is connected below, so building the panel starts
        // no redraw.
        box->setText(QString::number(def));
        box->setObjectName(name);
        box->setMaximumWidth(60);
        // The four functions are, in order, control to number, number to control, settings to
        // number and number to settings. Everything passes as a double, which holds each 32-bit
        // integer exactly, so the casts back lose nothing.
        Bind({key, TKind::kInt, static_cast<double>(def),
              [box] { return double(indicator_panels_single::TextBoxInteger(box)); },
              [box](double v) { box->setText(QString::number(static_cast<int>(v))); },
              [member](const TATRSettings& s) { return double(s.*member); },
              [member](TATRSettings& s, double v) { s.*member = static_cast<int32_t>(v); }});
        // This fires on each keystroke. Clearing the MA length on the way from 10 to 20 gives -1
        // for a moment, which ValidateSettings refuses while the band is on, so the last good band
        // stays in the pane.
        connect(box, &QLineEdit::textChanged, this, [this] { ReadChoicesAndRedraw(); });
        return box;
    };
    // The length must be at least 1, while the two percents may be 0. InvalidBandBox makes the
    // same distinction with <= 0 and < 0, so the limits here and the tests there have to change
    // together.
    ma_length_ = text_box("MALengthEdit", "maLength", 10, &TATRSettings::MAlength, 1);
    upper_ = text_box("UpperEdit", "upperBand", 10, &TATRSettings::upperBand, 0);
    lower_ = text_box("LowerEdit", "lowerBand", 10, &TATRSettings::lowerBand, 0);
    SetNumberFieldCaption(upper_, "Upper");
    SetNumberFieldCaption(lower_, "Lower");
    auto* form = new QFormLayout;
    form->addRow("ATR &Length", length);
    form->addRow(draw_ma_);
    form->addRow("MA Len&gth", ma_length_);
    form->addRow("Upper", Beside(upper_, new QLabel("%", this)));
    form->addRow("Lower", Beside(lower_, new QLabel("%", this)));
    SetControls(form);
}

// With the band off every text passes, since the values are not drawn. Otherwise the boxes are
// tested from top to bottom: with length 10, upper "12,5" and a blank lower, the upper box reads
// as -1 and is the one returned.
QLineEdit* TfrmTIatr::InvalidBandBox() const {
    if (!draw_ma_->isChecked()) return nullptr;
    if (indicator_panels_single::TextBoxInteger(ma_length_) <= 0) return ma_length_;
    if (indicator_panels_single::TextBoxInteger(upper_) < 0) return upper_;
    if (indicator_panels_single::TextBoxInteger(lower_) < 0) return lower_;
    return nullptr;
}

// It uses the same test as OK but stays silent, because it runs while the user is still typing.
bool TfrmTIatr::ValidateSettings() { return InvalidBandBox() == nullptr; }

// The checks run in two stages. The first concerns the band and is passed at once when the band is
// off; the second looks at the text of the three boxes in either case. A blank upper box with the
// band off therefore gets through the first stage and is stopped by the second.
bool TfrmTIatr::ValidateForOk() {
    if (QLineEdit* box = InvalidBandBox()) {
        // A band the analysis cannot draw would become every later pane's default.
        const char* what = box == ma_length_ ? "MA Length: enter a whole number above 0."
                           : box == upper_   ? "Upper: enter a whole percent of 0 or more."
                                             : "Lower: enter a whole percent of 0 or more.";
        ReportField(box, what);
        return false;
    }
    // With the band off as well, OK keeps only what the boxes hold: a text
    // that is no whole number of its box (blank, "12,5") would be stored as
    // -1 and shown as "-1" next time.
    for (TNumberField* field : {ma_length_, upper_, lower_}) {
        // StrictProblem needs somewhere to put the number, but only its message is used here; an
        // empty message means the text is acceptable.
        double value = 0;
        if (const QString problem = field->StrictProblem(value); !problem.isEmpty()) {
            ReportField(field, problem);
            return false;
        }
    }
    return true;
}

TfrmTIvol::TfrmTIvol(QWidget* parent) : TIndicatorPanel(parent, {"frmTIvol", "Volume", 1140, "OpInt"}) {
    auto* form = new QFormLayout;
    // Keys and defaults (on, 21) are the same as in the open interest panel, which uses the same
    // section. Change them in both constructors, or the two panels will start from different
    // defaults.
    form->addRow(Check("MALengthCheckBox", "&MA Length", "DrawLine", true, &TVolSettings::drawLine),
                 IntField("LengthEdit", "MA Length", "Length", 21, 2, 999, &TVolSettings::length, true));
    SetControls(form);
}

TfrmTIopint::TfrmTIopint(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIopint", "Open Interest", 1070, "OpInt"}) {
    auto* form = new QFormLayout;
    form->addRow(Check("MALengthCheckBox", "&MA Length", "DrawLine", true, &TOpIntSettings::drawLine),
                 IntField("LengthEdit", "MA Length", "Length", 21, 2, 999, &TOpIntSettings::length, true));
    SetControls(form);
}

// An index outside the list, such as 7 or the -1 of a list without a choice, becomes 0, so the
// result is always 0, 1 or 2.
int MacdPriceTypeOfIndex(int index) { return index == 1 || index == 2 ? index : 0; }

TfrmTImacd::TfrmTImacd(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTImacd", "MACD Histogram", 1050, "MACD"}) {
    auto* form = new QFormLayout;
    form->addRow("&Fast MA", IntField("FastEdit", "Fast MA", "Fast", 5, 2, 999, &TMACDSettings::fast, true));
    form->addRow("&Slow MA", IntField("SlowEdit", "Slow MA", "Slow", 34, 2, 999, &TMACDSettings::slow, true));
    form->addRow("S&ignal MA", IntField("SignalEdit", "Signal MA", "Signal", 5, 2, 999, &TMACDSettings::signal, true));
    form->addRow("MA &Type", List("MATypeCombo", indicator_panels_single::kMaTypes, "MovAvType", 1, &TMACDSettings::maType));
    // The mapping is applied in both directions: a stray stored code, say 7, shows as "Close", and
    // what goes back into the settings stays within 0 to 2.
    form->addRow("&Price Type",
                 MappedList("PriceTypeCombo", {"Close", "HL avg", "HLC avg"}, "PriceType", 1,
                            [](const TMACDSettings& s) { return MacdPriceTypeOfIndex(s.priceType); },
                            [](TMACDSettings& s, int index) { s.priceType = MacdPriceTypeOfIndex(index); }));
    SetControls(form);
}

bool TfrmTImacd::ValidateSettings() {
    // It is the sum that counts, not each length alone: the defaults need 5 + 34 + 5 = 44 bars.
    return LengthsFit({&TMACDSettings::fast, &TMACDSettings::slow, &TMACDSettings::signal});
}

// The base class depends on TAnalysis, so its helpers are found only through `this->`. The
// template's body is in this source file and is instantiated by the two panels below; a Bollinger
// panel defined in another file would compile but fail to link.
template <class TAnalysis>
TBollingerPanel<TAnalysis>::TBollingerPanel(QWidget* parent, const TIndicatorPanelInfo& info, bool with_std)
    : TIndicatorPanel<TAnalysis>(parent, info) {
    using S = TBollingerSettings;
    auto* form = new QFormLayout;
    form->addRow("&Length", this->IntField("LengthEdit", "Length", "Length", 21, 3, 32767, &S::length, true));
    // Without this row no control is bound to std. The width panel passes false and sets the value
    // to 1.0 in CompleteSettings instead.
    if (with_std) form->addRow("&#Std", this->FloatField("StdEdit", "#Std", "STD", 2.0, 0.1, 9.99, 2, &S::std));
    form->addRow("&PriceType",
                 this->List("PriceTypeCombo", indicator_panels_single::kBollingerPrices, "PriceType", 0, &S::priceType));
    form->addRow("MA &Type", this->List("MATypeCombo", indicator_panels_single::kMaTypes, "MovAvType", 0, &S::maType));
    this->SetControls(form);
}

TfrmTIbw::TfrmTIbw(QWidget* parent)
    : TBollingerPanel(parent, {"frmTIbw", "Bollinger Bands - Width", 1120, "BollingerWidth"}, false) {}

TfrmTIbp::TfrmTIbp(QWidget* parent)
    : TBollingerPanel(parent, {"frmTIbp", "Bollinger Bands - Position", 1110, "BollingerPosition"}, true) {}

TfrmTIForceIndex::TfrmTIForceIndex(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIForceIndex", "Elder Force Index", 1120, "ForceIndex"}) {
    length_ = IntField("LengthEdit", "Length", "Length", 21, 3, 32767, &TForceIndexSettings::length, true);
    ma_type_ = List("MATypeCombo", indicator_panels_single::kMaTypes, "MovAvType", 0, &TForceIndexSettings::maType);
    // The length field and the type list are made before this box because its callback,
    // UpdateMAControls, uses both pointers.
    draw_ma_ = Check("DrawMACheckBox", "&Draw MA", "DrawMA", true, &TForceIndexSettings::DrawMA,
                     [this] { UpdateMAControls(); });
    SetNumberFieldEnabledBy(length_, draw_ma_);
    auto* form = new QFormLayout;
    form->addRow("&Length", length_);
    form->addRow("MA &Type", ma_type_);
    form->addRow(draw_ma_);
    SetControls(form);
    // Sets the first enabled state from the box's default. AfterFilling repeats it once the
    // controls have been given other values.
    UpdateMAControls();
}

// It reads the box itself instead of taking a state, so it can be called at any time and any
// number of times. Disabled controls keep their values.
void TfrmTIForceIndex::UpdateMAControls() {
    const bool on = draw_ma_->isChecked();
    length_->setEnabled(on);
    ma_type_->setEnabled(on);
}
