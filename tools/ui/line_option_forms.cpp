// line_option_forms.cpp — see line_option_forms.h.
#include "tools/ui/line_option_forms.h"

#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "tools/ui/color_button.h"
#include "tools/ui/ratios_with_sets_setup.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace {

// Carries the settings of the drawing tools between their stored form and dialog controls. A
// dialog's options_ or list_ member is loaded before its constructor body runs; the body builds
// controls from it, and SaveControls copies them back into the same member before writing it.
// Choices stored as words or codes pass through small tables whose order must match that of the
// radio buttons or list items. Dialogs with a ratio panel write their own settings first and call
// the panel's SaveToIni last. The Babson and Andrews dialogs share most of this through
// BuildCommon and StoreCommon.
constexpr const char* kExtensions[4] = {"None", "Right", "Both", "Arrow"};

// Returns the spin box so the caller can read it back on OK; the label and box go into the layout
// one after the other.
QDoubleSpinBox* AddDeviation(QWidget* owner, QBoxLayout* into, const char* caption, const char* name, float value) {
    auto* label = new QLabel(caption, owner);
    auto* spin = new TRealSpinBox(owner);
    spin->setObjectName(name);
    // Two decimals are needed for the quarter steps: with one, 0.25 would be rounded. Decimals and
    // range are set before the value because the box rounds and limits what it is given, so a
    // stored 12 shows as 9.99 and OK then writes 9.99.
    spin->setDecimals(2);
    spin->setRange(0, 9.99);
    spin->setSingleStep(0.25);
    spin->setValue(value);
    label->setBuddy(spin);
    into->addWidget(label);
    into->addWidget(spin);
    return spin;
}

// The whole number a text holds, surrounding blanks allowed; none for anything else.
// The built-in angle pairs: 4x1 to 1x4, then 1x0; none drawn.
TRowDefaults GannRows() {
    return [](int row, bool& enabled, std::vector<std::string>& values) {
        static const char* const kPairs[9][2] = {{"4", "1"}, {"3", "1"}, {"2", "1"}, {"3", "2"}, {"1", "1"},
                                                 {"2", "3"}, {"1", "2"}, {"1", "3"}, {"1", "4"}};
        enabled = false;
        // Row 3 gives 3 and 2, row 4 gives 1 and 1. The Gann panel asks for 18 rows, so rows 9 to
        // 17 all fall through to 1 and 0.
        values = row < 9 ? std::vector<std::string>{kPairs[row][0], kPairs[row][1]} : std::vector<std::string>{"1", "0"};
        return row >= 0;
    };
}

}  // namespace

// ---- "Type of Trend Line" ----

TfrmTrendLineType::TfrmTrendLineType(QWidget* parent) : TToolOptionForm("Type of Trend Line", 7010, parent) {
    setObjectName("frmTrendLineType");
    QGroupBox* group = AddGroup(Body(), "", "ExtensionGroup");
    // Captions, object names, kinds_ and kExtensions share one index: a stored "Both" picks
    // position 2, which is " Extend both ways" and rbExtendBoth. Reordering one array means
    // reordering all of them.
    const char* captions[4] = {" Line Segment", " Extend to the right", " Extend both ways", "Arrow"};
    const char* names[4] = {"rbSegment", "rbExtendRight", "rbExtendBoth", "rbArrow"};
    int chosen = 0;  // any other stored text shows the segment
    for (int i = 0; i < 4; ++i)
        if (options_.Extension == kExtensions[i]) chosen = i;
    for (int i = 0; i < 4; ++i) kinds_[static_cast<size_t>(i)] = AddRadio(GroupLayout(group), captions[i], names[i], i == chosen);
    color_ = AddColor(Body(), "Line color", options_.LineColor);
}

// Stores the word at the checked button's position, so the words in kExtensions are what the
// settings hold, not the captions.
void TfrmTrendLineType::SaveControls() {
    for (int i = 0; i < 4; ++i)
        if (kinds_[static_cast<size_t>(i)]->isChecked()) options_.Extension = kExtensions[i];
    // With no button checked the loop leaves the loaded text as it was; this turns anything but
    // the three other known words into "None", so one of the four words is what gets saved.
    if (options_.Extension != kExtensions[1] && options_.Extension != kExtensions[2] &&
        options_.Extension != kExtensions[3])
        options_.Extension = kExtensions[0];
    options_.LineColor = color_->Color();
    options_.Save();
}

// ---- "Parallel line color" ----

TfrmPLMethod::TfrmPLMethod(QWidget* parent) : TToolOptionForm("Parallel line color", 7020, parent) {
    setObjectName("frmPLMethod");
    color_ = AddColor(Body(), "Line color", options_.LineColor);
}

void TfrmPLMethod::SaveControls() {
    options_.LineColor = color_->Color();
    options_.Save();
}

// ---- "Regression Line Options" ----

namespace {
// The list's order and the bar price selector each position stores.
constexpr int kRegressionPrices[5] = {6, 7, 1, 2, 3};
}  // namespace

// The inverse of kRegressionPrices: code 7 gives position 1, and PriceTypeOfIndex(1) gives 7
// again. Code 6 has no case of its own because the default already returns its position, 0. An
// unknown code lands there too, so a stored 9 shows as "HL avg" and OK rewrites it as 6.
int TrlOptions::PriceTypeIndex(int price_type) {
    switch (price_type) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 7: return 1;
    default: return 0;
    }
}

// A combo box with nothing selected reports -1, which gives 3, the code of the last item, "Close".
// A price type added to the list needs an entry in the table, a new bound here and a case in
// PriceTypeIndex.
int TrlOptions::PriceTypeOfIndex(int index) { return index >= 0 && index < 5 ? kRegressionPrices[index] : 3; }

TrlOptions::TrlOptions(QWidget* parent) : TToolOptionForm("Regression Line Options", 7060, parent) {
    setObjectName("rlOptions");
    bands_ = AddCheck(Body(), "Std Dev Bands", "cbStdDevBands", options_.ShowSDBands);
    trend_ = AddCheck(Body(), "Trend Line", "cbTrendLine", options_.ShowTrendLine);
    QGroupBox* sds = AddGroup(Body(), "# of Std Dev", "StdDevGroup", true);
    upper_ = AddDeviation(this, GroupLayout(sds), "Upper", "UpperSDs", options_.UpperSDs);
    lower_ = AddDeviation(this, GroupLayout(sds), "Lower", "LowerSDs", options_.LowerSDs);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Price type", this);
    price_type_ = new QComboBox(this);
    price_type_->setObjectName("PriceType");
    // The order must follow kRegressionPrices, since only the position is read back: "High" is
    // position 2 and is stored as 1.
    price_type_->addItems({"HL avg", "HLC avg", "High", "Low", "Close"});
    price_type_->setCurrentIndex(PriceTypeIndex(options_.PriceType));
    label->setBuddy(price_type_);
    row->addWidget(label);
    row->addWidget(price_type_);
    row->addStretch();
    Body()->addLayout(row);
    color_ = AddColor(Body(), "Line color", options_.LineColor);
}

void TrlOptions::SaveControls() {
    options_.ShowSDBands = bands_->isChecked();
    options_.ShowTrendLine = trend_->isChecked();
    options_.UpperSDs = static_cast<float>(upper_->value());
    options_.LowerSDs = static_cast<float>(lower_->value());
    // The table and its fallback hold only codes from 1 to 7, so narrowing to one byte loses
    // nothing.
    options_.PriceType = static_cast<uint8_t>(PriceTypeOfIndex(price_type_->currentIndex()));
    options_.LineColor = color_->Color();
    options_.Save();
}

// ---- Babson and Andrews ----

void TPitchforkOptionsForm::BuildCommon(const TRatioList& options, const char* section, const char* extension,
                                        TIntRange lines, int upper, int lower) {
    // The title depends on the range alone: an upper end of 10 or more means action and reaction
    // lines, 9 or less warning lines. Changing a range constant can therefore change the title.
    QGroupBox* counts = AddGroup(Body(), lines.hi > 9 ? "Number of Action Reaction Lines" : "Number of Warning Lines",
                                 "LineCountGroup", true);
    // The stored counts go through the range's Hold first, so the box starts from the held count,
    // and that is what OK saves if the user leaves it alone.
    upper_ = AddSpin(GroupLayout(counts), "&Upper", "UpperLineCnt", lines.lo, lines.hi, lines.Hold(upper));
    lower_ = AddSpin(GroupLayout(counts), "&Lower", "LowerLineCnt", lines.lo, lines.hi, lines.Hold(lower));
    extend_ = AddCheck(Body(), "Extend lines left", "cbExtend", options.Extend);
    color_ = AddColor(Body(), "Line color", options.LineColor);
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    ShapeSetsPanel(*panel_, {.section = section, .rows = 10, .columns = 2, .defaults = RowsOf(options, 3)}, extension,
                   options.CurrentSet);
    Body()->addWidget(panel_);
}

// Leaves out the line counts although upper_ and lower_ are shared controls; each dialog's
// SaveControls copies those itself. Nothing is written here, so the caller must still save the
// options.
void TPitchforkOptionsForm::StoreCommon(TRatioList& options) const {
    options.Extend = extend_->isChecked();
    options.LineColor = color_->Color();
    options.CurrentSet = ShortText31(panel_->GetSetName());
}

TfrmBabsonOptions::TfrmBabsonOptions(QWidget* parent) : TPitchforkOptionsForm("Babson Line Options", 7030, parent) {
    setObjectName("frmBabsonOptions");
    // Called from here rather than from the base constructor because options_ belongs to this
    // class and does not exist until the base part is built.
    BuildCommon(options_, "BabsonOptions", "bl", kBabsonLineCounts, options_.UpperLineCount, options_.LowerLineCount);
}

void TfrmBabsonOptions::SaveControls() {
    // Has to come before Save, which would otherwise write the extend flag, colour and set name as
    // they were loaded.
    StoreCommon(options_);
    options_.UpperLineCount = upper_->value();
    options_.LowerLineCount = lower_->value();
    options_.Save();
    panel_->SaveToIni();
}

TfrmAndrewsOptions::TfrmAndrewsOptions(QWidget* parent)
    : TPitchforkOptionsForm("Andrews Line Options", 7050, parent) {
    setObjectName("frmAndrewsOptions");
    BuildCommon(options_, "AndrewsOptions", "al", kAndrewsLineCounts, options_.UpperLineCount, options_.LowerLineCount);
    // Made after BuildCommon, so it stands below the ratio panel.
    schiff_ = AddCheck(Body(), "Use a 50% offset", "cbAutoSchiff", options_.AutoSchiff);
}

void TfrmAndrewsOptions::SaveControls() {
    StoreCommon(options_);
    options_.UpperLineCount = upper_->value();
    options_.LowerLineCount = lower_->value();
    options_.AutoSchiff = schiff_->isChecked();
    options_.Save();
    panel_->SaveToIni();
}

// ---- "Cycle Accordion" ----

TCycleAccordionForm::TCycleAccordionForm(QWidget* parent) : TToolOptionForm("Cycle Accordion", 6040, parent) {
    setObjectName("CycleAccordionForm");
    count_ = AddSpin(Body(), "Number of lines to draw", "LineCount", kCycleAccordionLineCounts.lo,
                     kCycleAccordionLineCounts.hi, options_.LineCount);
    long_ = AddCheck(Body(), "Long lines", "cbLongLines", options_.LongLines);
    labels_ = AddCheck(Body(), "Labels on", "cbLabels", options_.ShowLabels);
    color_ = AddColor(Body(), "Line color", options_.LineColor);
}

void TCycleAccordionForm::SaveControls() {
    options_.LineCount = count_->value();
    options_.LongLines = long_->isChecked();
    options_.ShowLabels = labels_->isChecked();
    options_.LineColor = color_->Color();
    // Unlike other settings without a control, this one does not keep its loaded value: a stored
    // true becomes false on the first OK.
    options_.ToEndOfScreen = false;  // the accordion always stops at its last cycle
    options_.Save();
}

// ---- "Time Projection Ratios Using 3 Dates" ----

TfrmTratio3dates::TfrmTratio3dates(QWidget* parent)
    : TToolOptionForm("Time Projection Ratios Using 3 Dates", 6020, parent),
      list_(TRatioList::CreateLongLineSet("Time3Ratios")) {
    setObjectName("frmTratio3dates");
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    // The section is the one list_ was created from, so the panel's rows and the list's own
    // settings belong together; a change of name has to be made in both places.
    ShapeSetsPanel(*panel_, {.section = "Time3Ratios", .rows = 18, .columns = 3, .defaults = RowsOf(list_, 3)}, "F3R",
                   list_.CurrentSet);
    Body()->addWidget(panel_);
    long_ = AddCheck(Body(), "Long lines", "cbLongLines", list_.UseLongLines);
    labels_ = AddCheck(Body(), "Labels on", "cbLabels", list_.ShowLabels);
    color_ = AddColor(Body(), "Line color", list_.LineColor);
    color_->SetColorDlgFullOpen(false);
}

void TfrmTratio3dates::SaveControls() {
    list_.UseLongLines = long_->isChecked();
    list_.ShowLabels = labels_->isChecked();
    list_.LineColor = color_->Color();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    list_.SaveLongLineSet();
    panel_->SaveToIni();
}

// ---- "% of Price" ----

TfrmPctPrice::TfrmPctPrice(QWidget* parent)
    : TToolOptionForm("% of Price", 5130, parent), list_(TRatioList::CreatePricePctRatios()) {
    setObjectName("frmPctPrice");
    color_ = AddColor(Body(), "Line color", list_.LineColor);
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    ShapeSetsPanel(*panel_,
                   {.section = "PricePctRatios", .rows = 12, .columns = 2, .defaults = RowsOf(list_, 3)},
                   "PPR", "");  // the name is not kept
    Body()->addWidget(panel_);
}

// The panel's set name is not copied into list_, as the other ratio dialogs do; only the colour is
// taken from the controls.
void TfrmPctPrice::SaveControls() {
    list_.LineColor = color_->Color();
    list_.SavePricePctRatios();
    panel_->SaveToIni();
}

// ---- "Gann Angles Options" ----

TfrmGannAngles::TfrmGannAngles(QWidget* parent)
    : TToolOptionForm("Gann Angles Options", 7040, parent),
      list_(TRatioList::CreateGannOptions()),
      line_color_(TQvDeskIni().ReadInteger("GannOptions", "Line Color", 0)) {
    setObjectName("frmGannAngles");
    direction_ = AddGroup(Body(), "Draw direction:", "DirectionGroup", true);
    up_ = AddRadio(GroupLayout(direction_), "Up", "rbUp", list_.DrawUp);
    // Up and Down are two views of one flag. Exactly one starts checked, and SaveControls reads
    // only up_.
    down_ = AddRadio(GroupLayout(direction_), "Down", "rbDown", !list_.DrawUp);
    QGroupBox* define = AddGroup(Body(), "1x1 Determination:", "Define1x1Group");
    auto* tics_row = new QHBoxLayout;
    use_tics_ = AddRadio(tics_row, "Ticks per bar:", "rbUseTics", list_.UseTics);
    // The bounds are those of a 32-bit whole number without -2147483648. The largest has ten
    // digits, which is what the width below is measured for.
    tics_ = new TNumberField(this, {-2147483647.0, 2147483647.0, 0, std::nullopt, std::nullopt});
    tics_->setText(QString::number(list_.TicsPerBar));
    tics_->setObjectName("TicsPerBar");
    SetNumberFieldCaption(tics_, "Ticks per bar");
    SetNumberFieldEnabledBy(tics_, use_tics_);
    // As wide as its largest number.
    tics_->setFixedWidth(std::max(60, NumberFieldWidth(tics_, WidestNumberText(10, 0))));
    tics_row->addWidget(tics_);
    tics_row->addStretch();
    // Joining the row to the group's layout makes its widgets children of the group box. Qt makes
    // radio buttons exclusive among siblings, so "Ticks per bar:" and "Draw the 1x1" then switch
    // each other off although they sit in different layouts.
    GroupLayout(define)->addLayout(tics_row);
    draw_ = AddRadio(GroupLayout(define), "Draw the 1x1", "rbDraw", !list_.UseTics);
    extend_ = AddCheck(Body(), "Extend angles", "cbExtend", list_.Extend);
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    ShapeSetsPanel(*panel_, {.section = "GannOptions", .rows = 18, .columns = 2, .edits = 2, .defaults = GannRows()}, "ga",
                   list_.CurrentSet);
    Body()->addWidget(panel_);
    connect(use_tics_, &QRadioButton::toggled, this, &TfrmGannAngles::UpdateEnabling);
    connect(draw_, &QRadioButton::toggled, this, &TfrmGannAngles::UpdateEnabling);
    // The signals are connected after the buttons got their first state, so the matching enabling
    // has to be set once by hand.
    UpdateEnabling();
}

// Runs for both radio buttons at each switch, which does no harm because it works from the current
// state alone. Up and Down are switched by name along with their group: Qt does not re-enable a
// child that was disabled explicitly when only its parent is enabled.
void TfrmGannAngles::UpdateEnabling() {
    const bool tics = use_tics_->isChecked();
    direction_->setEnabled(tics);
    up_->setEnabled(tics);
    down_->setEnabled(tics);
    tics_->setEnabled(tics);
}

// The only place where the tick count reaches list_. SaveControls writes the list without looking
// at the field, so this must run before it.
bool TfrmGannAngles::Validate() {
    // OK has refused a field in use that is no whole number; one switched
    // off keeps the stored count.
    if (tics_->IsNumber()) list_.TicsPerBar = tics_->IntNumber();
    return true;
}

void TfrmGannAngles::SaveControls() {
    list_.DrawUp = up_->isChecked();
    list_.UseTics = use_tics_->isChecked();
    list_.Extend = extend_->isChecked();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    list_.SaveGannOptions();
    // Writes back the colour read in the constructor, so the key keeps its value through OK; where
    // the key was absent, 0 is written.
    TQvDeskIni().WriteInteger("GannOptions", "Line Color", line_color_);
    panel_->SaveToIni();
}

// ---- "Range  Angle Options" ----

TfrmRaoptions::TfrmRaoptions(QWidget* parent)
    : TToolOptionForm("Range  Angle Options", 7080, parent), list_(TRatioList::CreateRetAngleRatios()) {
    setObjectName("frmRaoptions");
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    ShapeSetsPanel(*panel_, {.section = "RetAngleRatios", .rows = 12, .columns = 2, .defaults = RowsOf(list_, 3)}, "ra",
                   list_.CurrentSet);
    Body()->addWidget(panel_);
    auto_ = AddCheck(Body(), "Auto draw", "cbAutomatic", list_.Automatic);
    closes_ = AddCheck(Body(), "Draw from close", "cbUseCloses", list_.UseCloses);
    snap_ = AddCheck(Body(), "Snap to bars", "cbSnap", list_.Snap);
    // Turning "Auto draw" on clears "Draw from close" and locks it. Turning it off unlocks the box
    // but does not bring an earlier tick back.
    auto follow = [this] {
        if (auto_->isChecked()) closes_->setChecked(false);
        closes_->setEnabled(!auto_->isChecked());
    };
    connect(auto_, &QCheckBox::toggled, this, follow);
    // Sets only the enabling for the loaded state; the tick itself is left as stored until "Auto
    // draw" is toggled.
    closes_->setEnabled(!auto_->isChecked());
}

// A disabled box still reports its tick, so closes_ is read the same way whether or not "Auto
// draw" has locked it.
void TfrmRaoptions::SaveControls() {
    list_.Automatic = auto_->isChecked();
    list_.UseCloses = closes_->isChecked();
    list_.Snap = snap_->isChecked();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    list_.SaveRetAngleRatios();
    panel_->SaveToIni();
}
