// indicator_panels_osc.cpp — see indicator_panels_osc.h.
#include "studies/ui/indicator_panels_osc.h"

#include "core/log.h"
#include "core/ui/color_combo.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

// Each Check, IntField and PercentField call creates a control and also binds it to its key and
// member, so a new setting needs no further code for loading or saving. The helpers set the
// default before they connect the signal, so building the panel triggers no rebuild.
TfrmTIrsi::TfrmTIrsi(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIrsi", "Relative Strength Index", 1090, "RSI"}) {
    auto* form = new QFormLayout;
    // The check box takes the place of the row's label, so its shortcut toggles the drawing
    // instead of moving to the length field. The final true puts the field among those held to the
    // bar count minus 1 on attaching.
    form->addRow(Check("RSILengthCheckBox", "&RSI Length:", "DrawRSI", true, &TRSISettings::drawRSI),
                 IntField("RSILengthEdit", "RSI Length", "RSILength", 13, 2, 999, &TRSISettings::length, true));
    form->addRow(Check("EMALengthCheckBox", "&EMA Length:", "DrawEMA", false, &TRSISettings::drawEMA),
                 IntField("EMALengthEdit", "EMA Length", "EMALength", 5, 2, 999, &TRSISettings::emaLength, true));
    form->addRow("&Upper Band:", PercentField("UpperBandEdit", "Upper Band", "UpperBand", 80, &TRSISettings::upperBand));
    form->addRow("&Lower Band:", PercentField("LowerBandEdit", "Lower Band", "LowerBand", 20, &TRSISettings::lowerBand));
    SetControls(form);
}

// Both lengths count even when their boxes are unchecked: the defaults need 13 + 5 = 18 bars.
bool TfrmTIrsi::ValidateSettings() { return LengthsFit({&TRSISettings::length, &TRSISettings::emaLength}); }

TfrmTIstoch::TfrmTIstoch(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIstoch", "Slow Stochastic", 1100, "STOCH"}) {
    auto* form = new QFormLayout;
    form->addRow("&Length:", IntField("LengthEdit", "Length", "Length", 13, 2, 999, &TStochSettings::length, true));
    // %K and %D may be as low as 1 and are not among the limited fields, so attaching leaves their
    // maximum at 999. Their size against the chart is tested only through the sum in
    // ValidateSettings.
    form->addRow("%&K:", IntField("KEdit", "%K", "K", 3, 1, 999, &TStochSettings::k));
    form->addRow("%&D:", IntField("DEdit", "%D", "D", 3, 1, 999, &TStochSettings::d));
    form->addRow("&Upper Band:", PercentField("UpperBandEdit", "Upper Band", "UpperBand", 70, &TStochSettings::upperBand));
    form->addRow("L&ower Band:", PercentField("LowerBandEdit", "Lower Band", "LowerBand", 30, &TStochSettings::lowerBand));
    SetControls(form);
}

// The three lengths are added because they are checked as one total: 13 + 3 + 3 = 19 at the
// defaults.
bool TfrmTIstoch::ValidateSettings() {
    return LengthsFit({&TStochSettings::length, &TStochSettings::k, &TStochSettings::d});
}

namespace indicator_panels_osc {

// The four numbers stand in the order of the caption and of the length rows in the panel, which is
// the order SetPreset writes them in.
struct TStochRsiPreset {
    const char* caption;
    const char* name;
    int rsi, stoch, ma1, ma2;
};

// The click handlers of the preset buttons keep references to these entries, so the array must
// outlive every panel; at namespace scope it does.
constexpr TStochRsiPreset kPresets[] = {
    {"34 21 13  13", "Preset34Button", 34, 21, 13, 13},
    {"21 13  8  8", "Preset21Button", 21, 13, 8, 8},
    {"13  8  5  5", "Preset13Button", 13, 8, 5, 5},
    {"8  5  3  3", "Preset8Button", 8, 5, 3, 3},
};

}  // namespace indicator_panels_osc

TfrmTIstorsi::TfrmTIstorsi(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIstorsi", "QV Oscillator", 1130, "STOCHRSI"}) {
    using S = TQVOscillatorSettings;
    // Check creates its boxes as children of the panel, and adding them to this grid moves them
    // into the group box. The bindings hold pointers to the controls, so the change of parent does
    // not affect them.
    auto* display = new QGroupBox("Display", this);
    auto* display_grid = new QGridLayout(display);
    display_grid->addWidget(Check("Osc1CheckBox", "QV Osc &1", "DrawStochRSI", true, &S::drawStochRSI), 0, 0);
    display_grid->addWidget(Check("Osc1MA1CheckBox", "Mov Avg 1", "DrawMA1StochRSI", false, &S::drawMA1StochRSI), 0, 1);
    display_grid->addWidget(Check("Osc1MA2CheckBox", "Mov Avg 2", "DrawMA2StochRSI", false, &S::drawMA2StochRSI), 0, 2);
    display_grid->addWidget(Check("Osc2CheckBox", "QV Osc &2", "DrawStochRSI2", true, &S::drawStochRSI2), 1, 0);
    display_grid->addWidget(Check("Osc2MA1CheckBox", "Mov Avg 1", "DrawMA1StochRSI2", false, &S::drawMA1StochRSI2), 1, 1);
    display_grid->addWidget(Check("Osc2MA2CheckBox", "Mov Avg 2", "DrawMA2StochRSI2", false, &S::drawMA2StochRSI2), 1, 2);

    auto* lengths = new QGridLayout;
    lengths->addWidget(new QLabel("QV Osc 1", this), 0, 1);
    lengths->addWidget(new QLabel("QV Osc 2", this), 0, 2);
    // One row of the length grid. In each pair, index 0 belongs to QV Osc 1 and index 1 to QV Osc
    // 2.
    struct TRow {
        const char* label;
        const char* names[2];
        const char* keys[2];
        int defs[2];
        int32_t S::*members[2];
    };
    // The order of these rows is fixed by SetPreset, which writes RSI, stochastic, MA 1 and MA 2
    // lengths into rows 0 to 3. Moving a row here without changing the preset order would put
    // preset numbers into the wrong fields.
    const TRow rows[] = {
        {"RSI Length:", {"RSILength1Edit", "RSILength2Edit"}, {"RSILength", "RSILength2"}, {13, 21},
         {&S::rsiLength, &S::rsiLength2}},
        {"Stoch Length:", {"StochLength1Edit", "StochLength2Edit"}, {"StochasticLength", "StochasticLength2"}, {8, 13},
         {&S::stochLength, &S::stochLength2}},
        {"MA 1 Length:", {"MA1Length1Edit", "MA1Length2Edit"}, {"MA1Length", "MA1Length2"}, {5, 8},
         {&S::ma1Length, &S::ma1Length2}},
        {"MA 2 Length:", {"MA2Length1Edit", "MA2Length2Edit"}, {"MA2Length", "MA2Length2"}, {5, 8},
         {&S::ma2Length, &S::ma2Length2}},
    };
    for (int r = 0; r < 4; ++r) {
        lengths->addWidget(new QLabel(rows[r].label, this), r + 1, 0);
        for (int osc = 0; osc < 2; ++osc) {
            // The colon is cut from the label, so the first field is reported as "RSI Length of QV
            // Osc 1".
            const QString name = QString("%1 of QV Osc %2").arg(QString(rows[r].label).chopped(1)).arg(osc + 1);
            // Kept by oscillator first and row second, so that lengths_[osc] is the run of four
            // fields a preset fills.
            lengths_[osc][r] = IntField(rows[r].names[osc], name, rows[r].keys[osc], rows[r].defs[osc], 2, 999,
                                        rows[r].members[osc], true);
            lengths->addWidget(lengths_[osc][r], r + 1, osc + 1);
        }
    }

    // These two radio buttons only choose which oscillator a preset goes to. They are not bound to
    // a key, so the choice is neither saved nor a cause for a rebuild, and a new panel starts at
    // QV Osc 1.
    auto* settings = new QGroupBox("Settings", this);
    auto* settings_box = new QVBoxLayout(settings);
    auto* first = new QRadioButton("QV Osc 1", settings);
    first->setObjectName("Settings1Radio");
    first->setChecked(true);
    // Radio buttons under one parent exclude each other, so keeping a pointer to the second is
    // enough to know which is chosen.
    second_chosen_ = new QRadioButton("QV Osc 2", settings);
    second_chosen_->setObjectName("Settings2Radio");
    settings_box->addWidget(first);
    settings_box->addWidget(second_chosen_);
    for (const auto& p : indicator_panels_osc::kPresets) {
        auto* b = new QPushButton(p.caption, settings);
        b->setObjectName(p.name);
        // Otherwise Enter pressed in a length field could also click a preset button of the dialog
        // and overwrite the number just typed.
        b->setAutoDefault(false);
        // Capturing p by reference binds to the entry in kPresets, not to the loop variable, so it
        // stays valid after the constructor returns.
        connect(b, &QPushButton::clicked, this, [this, &p] { SetPreset(p.rsi, p.stoch, p.ma1, p.ma2); });
        settings_box->addWidget(b);
    }

    auto* bands = new QFormLayout;
    bands->addRow("&Upper Band:", PercentField("UpperBandEdit", "Upper Band", "UpperBand", 80, &S::upperBand));
    bands->addRow("&Lower Band:", PercentField("LowerBandEdit", "Lower Band", "LowerBand", 20, &S::lowerBand));

    auto* left = new QVBoxLayout;
    left->addWidget(display);
    left->addLayout(lengths);
    left->addLayout(bands);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(settings, 0, Qt::AlignTop);
    SetControls(row);
}

// Writes a preset into the four lengths of the chosen oscillator and leaves the other one alone.
// With QV Osc 2 chosen, "34 21 13  13" goes to lengths_[1][0] to lengths_[1][3]. setValue keeps to
// the field's current range, so a number above a maximum lowered on attaching ends at that
// maximum.
void TfrmTIstorsi::SetPreset(int rsi, int stoch, int ma1, int ma2) {
    QSpinBox* const* fields = lengths_[second_chosen_->isChecked() ? 1 : 0];
    {
        // Each changed field would otherwise rebuild the analysis on its own, with some new
        // lengths and some old ones. The inner block ends the guard before the rebuild below.
        const TFilling filling(*this);
        const int values[] = {rsi, stoch, ma1, ma2};
        for (int i = 0; i < 4; ++i) fields[i]->setValue(values[i]);
    }
    // One rebuild for the whole preset. It has to stand outside the block, since rebuilding is
    // held off while the guard lives.
    ReadChoicesAndRedraw();
}

// Each oscillator is checked on its own, because their lengths do not add up: the defaults need 13
// + 5 + 5 + 8 = 31 bars and 21 + 8 + 8 + 13 = 50. The second check is skipped when the first
// fails, so the user gets one message, not two.
bool TfrmTIstorsi::ValidateSettings() {
    using S = TQVOscillatorSettings;
    return LengthsFit({&S::rsiLength, &S::ma1Length, &S::ma2Length, &S::stochLength}) &&
           LengthsFit({&S::rsiLength2, &S::ma1Length2, &S::ma2Length2, &S::stochLength2});
}

TDSSForm::TDSSForm(QWidget* parent) : TIndicatorPanel(parent, {"DSSForm", "QV Stochastic", 1210, "QVStoch"}) {
    using S = TQVStochasticSettings;
    // One stochastic on one grid row. The first four keys pair with members by index; keys 4 and 5
    // belong to draws 0 and 1.
    struct TSet {
        const char* title;
        const char* names[4];
        const char* keys[6];
        int32_t S::*members[4];
        bool S::*draws[2];
    };
    const TSet sets[] = {
        {"Stoch 1:", {"LengthAEdit", "SmoothA1Edit", "SmoothA2Edit", "MovAvgAEdit"},
         {"LengthA", "SmoothA1", "SmoothA2", "MovAvgA", "DrawKA", "DrawDA"},
         {&S::lengthA, &S::smoothA1, &S::smoothA2, &S::movingAverageA}, {&S::drawKA, &S::drawDA}},
        {"Stoch 2:", {"LengthBEdit", "SmoothB1Edit", "SmoothB2Edit", "MovAvgBEdit"},
         {"LengthB", "SmoothB1", "SmoothB2", "MovAvgB", "DrawKB", "DrawDB"},
         {&S::lengthB, &S::smoothB1, &S::smoothB2, &S::movingAverageB}, {&S::drawKB, &S::drawDB}},
    };
    const char* const labels[] = {"Length", "Smooth 1", "Smooth 2", "Mov avg"};
    // Both stochastics start from the same four lengths, in the order of the labels.
    const int defs[] = {8, 5, 3, 8};
    auto* grid = new QGridLayout;
    for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(labels[c], this), 0, c + 1);
    grid->addWidget(new QLabel("Display", this), 0, 5, 1, 2);
    for (int r = 0; r < 2; ++r) {
        const TSet& set = sets[r];
        grid->addWidget(new QLabel(set.title, this), r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            // Spin leaves the field out of both the entry controller and the base's list of
            // limited fields, which is why this panel keeps its own list and overrides
            // LimitFields.
            QSpinBox* spin = Spin(set.names[c], set.keys[c], defs[c], 1, 99, set.members[c]);
            // Title and label join without the colon, as in "Stoch 1 Length".
            SetNumberFieldCaption(spin, QString("%1 %2").arg(set.title).arg(labels[c]).remove(':'));
            lengths_.push_back(spin);
            grid->addWidget(spin, r + 1, c + 1);
        }
        const QString k_name = QString("KCheckBox%1").arg(r + 1), d_name = QString("DCheckBox%1").arg(r + 1);
        grid->addWidget(Check(qPrintable(k_name), "%K", set.keys[4], true, set.draws[0]), r + 1, 5);
        grid->addWidget(Check(qPrintable(d_name), "%D", set.keys[5], true, set.draws[1]), r + 1, 6);
    }
    auto* bands = new QFormLayout;
    // The bands are percentages, so they are not added to lengths_ and keep their range of 1 to 99
    // whatever the chart's size.
    bands->addRow("Upper band %", Spin("UpperBandEdit", "UpperBand", 80, 1, 99, &S::upperBand));
    bands->addRow("Lower band %", Spin("LowerBandEdit", "LowerBand", 20, 1, 99, &S::lowerBand));
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(bands);
    SetControls(box);
}

// Runs on attaching after the controls are filled, so a value above the new maximum is cut down to
// it by the spin box. A chart of 50 bars gives a limit of 48, one of 300 bars gives 298, and a
// count of 0 gives 1.
void TDSSForm::LimitFields() {
    // The chart's bars decide the limit both ways; a chart of two bars or
    // fewer still leaves the edits their lower bound of 1.
    const int limit = std::max(1, BarCount() - 2);
    for (QSpinBox* spin : lengths_) spin->setMaximum(limit);
}

TfrmTIeco::TfrmTIeco(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTIeco", "Ergodic Candlestick Oscillator", 1090, "ECO"}) {
    using S = TECOSettings;
    auto* form = new QFormLayout;
    form->addRow("Candlestick EMA &1", IntField("CandleEMA1Edit", "Candlestick EMA 1", "CandleStickEMA1Length", 13,
                                                2, 999, &S::candleStickEMA1Length, true));
    form->addRow("Candlestick EMA &2", IntField("CandleEMA2Edit", "Candlestick EMA 2", "CandleStickEMA2Length", 13,
                                                2, 999, &S::candleStickEMA2Length, true));
    form->addRow("&Oscillator EMA", IntField("OscillatorEMAEdit", "Oscillator EMA", "OscillatorEMALength", 13, 2,
                                             999, &S::oscillatorEMA1Length, true));
    form->addRow("&Signal Line EMA", IntField("SignalEMAEdit", "Signal Line EMA", "SignalLineEMALength", 13, 2,
                                              999, &S::signalLineEMA1Length, true));
    form->addRow(Check("DrawSignalCheckBox", "&Draw Signal Line", "DrawSignalLine", true, &S::drawSignalLine));
    SetControls(form);
}

// Only the two candlestick lengths are added, 13 + 13 = 26 at the defaults. The oscillator and
// signal line lengths are held just by the limits of their own fields.
bool TfrmTIeco::ValidateSettings() {
    return LengthsFit({&TECOSettings::candleStickEMA1Length, &TECOSettings::candleStickEMA2Length});
}

TfrmTICCI::TfrmTICCI(QWidget* parent)
    : TIndicatorPanel(parent, {"frmTICCI", "Commodity Channel Index", 1015, "CCI"}) {
    using S = TCCISettings;
    // A colour list and a "Thick" box (width 3, else 1) of one line.
    auto colour = [this](const QString& name, const char* key, int32_t def, int32_t S::*member) {
        // Neither this list nor the "Thick" box below fits the ready-made helpers, so both bind
        // themselves by hand with the same four functions: read the control, set it, read the
        // settings, write the settings. A 32-bit colour passes through the binding's double
        // without loss.
        auto* list = new TColorCombo(this);
        list->setObjectName(name);
        list->setMinimumWidth(76);   // the swatch whole beside the arrow
        list->SetSelectedColor(def);
        Bind({key, TKind::kInt, static_cast<double>(def), [list] { return double(list->SelectedColor()); },
              [list](double v) { list->SetSelectedColor(static_cast<int32_t>(v)); },
              [member](const S& s) { return double(s.*member); },
              [member](S& s, double v) { s.*member = static_cast<int32_t>(v); }});
        connect(list, &TColorCombo::ColorChanged, this, [this] { ReadChoicesAndRedraw(); });
        return list;
    };
    // The box stores a Boolean while the settings hold a width. Only 3 shows as checked; a width
    // of 2 would show as unchecked and be read back as 1. A new check box is unchecked, which
    // agrees with the default of 0.
    auto thick = [this](const QString& name, const char* key, int32_t S::*width) {
        auto* box = new QCheckBox("Thick", this);
        box->setObjectName(name);
        Bind({key, TKind::kBool, 0.0, [box] { return box->isChecked() ? 1.0 : 0.0; },
              [box](double v) { box->setChecked(v != 0); }, [width](const S& s) { return s.*width == 3 ? 1.0 : 0.0; },
              [width](S& s, double v) { s.*width = v != 0 ? 3 : 1; }});
        connect(box, &QCheckBox::toggled, this, [this] { ReadChoicesAndRedraw(); });
        return box;
    };
    // The colour and width of one drawn line.
    struct TLook {
        const char* colour_key;
        int32_t colour_def;
        int32_t S::*colour;
        const char* thick_key;
        int32_t S::*width;
    };
    // Places the two controls in neighbouring columns and names them from the id: "CCI1" gives
    // CCI1ColorCombo and CCI1ThickCheckBox. It captures the other lambdas by reference, so it may
    // be called only inside this constructor; the handlers they connect capture by value and can
    // live on.
    auto look = [&](const QString& id, const TLook& l, QGridLayout* grid, int row, int column) {
        grid->addWidget(colour(id + "ColorCombo", l.colour_key, l.colour_def, l.colour), row, column);
        grid->addWidget(thick(id + "ThickCheckBox", l.thick_key, l.width), row, column + 1);
    };
    // All that one row of the upper grid needs: the draw box, the length field and the look of the
    // line.
    struct TLine {
        const char* id;
        const char* caption;
        const char* draw_key;
        bool draw_def;
        bool S::*draw;
        const char* length_key;
        int length_def;
        int32_t S::*length;
        TLook look;
    };
    const TLine lines[] = {
        {"CCI1", "CCI &1", "DrawCCI1", true, &S::drawCCI1, "CCILength1", 13, &S::length1,
         {"CCI1Color", 0, &S::cci1Color, "CCI1Thick", &S::cci1Width}},
        {"EMA", "&EMA", "DrawEMA", false, &S::drawEMA, "EMALength", 5, &S::emaLength,
         {"EMAColor", 0x008000, &S::emaColor, "EMAThick", &S::emaWidth}},
        {"CCI2", "CCI &2", "DrawCCI2", true, &S::drawCCI2, "CCILength2", 8, &S::length2,
         {"CCI2Color", 0x0000FF, &S::cci2Color, "CCI2Thick", &S::cci2Width}},
        {"CCI3", "CCI &3", "DrawCCI3", true, &S::drawCCI3, "CCILength3", 5, &S::length3,
         {"CCI3Color", 0xFFFF00, &S::cci3Color, "CCI3Thick", &S::cci3Width}},
    };
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        const TLine& l = lines[r];
        const QString id = l.id;
        // The ampersand marks the keyboard shortcut in the check box only; the field's report name
        // goes without it, so "CCI &1" becomes "CCI 1 Length".
        QString plain = l.caption;
        plain.remove('&');
        // Check copies the name into the control before the temporary string behind qPrintable
        // ends with this statement.
        grid->addWidget(Check(qPrintable(id + "CheckBox"), l.caption, l.draw_key, l.draw_def, l.draw), r, 0);
        grid->addWidget(new QLabel("Length:", this), r, 1);
        grid->addWidget(IntField(qPrintable(id + "LengthEdit"), plain + " Length", l.length_key, l.length_def, 2, 999,
                                 l.length, true),
                        r, 2);
        look(id, l.look, grid, r, 3);
    }
    // The first string serves twice, as the visible caption and as part of the control names:
    // "100" leads to Line100ColorCombo. These levels have a colour and a width but no draw box or
    // length.
    const std::pair<const char*, TLook> levels[] = {
        {"0", {"Line0Color", 0, &S::line0Color, "Line0Thick", &S::line0Width}},
        {"100", {"Line100Color", 0xFF0000, &S::line100Color, "Line100Thick", &S::line100Width}},
        {"200", {"Line200Color", 0x00FF00, &S::line200Color, "Line200Thick", &S::line200Width}},
        {"300", {"Line300Color", 0xC0C0C0, &S::line300Color, "Line300Thick", &S::line300Width}},
    };
    auto* horizontal = new QGroupBox("Horizontal Lines", this);
    auto* level_grid = new QGridLayout(horizontal);
    for (int r = 0; r < 4; ++r) {
        const auto& [caption, level_look] = levels[r];
        level_grid->addWidget(new QLabel(caption, horizontal), r, 0);
        look(QString("Line%1").arg(caption), level_look, level_grid, r, 1);
    }
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(horizontal);
    SetControls(box);
}

// Takes the first CCI length and the EMA length together, 13 + 5 = 18 at the defaults. The second
// and third CCI lengths are not part of the sum and have only their field limits.
bool TfrmTICCI::ValidateSettings() { return LengthsFit({&TCCISettings::length1, &TCCISettings::emaLength}); }

// The controls' handlers call this virtual method, so a change in any of them passes through here.
// An exception from building the analysis is caught because it must not travel out of a Qt signal
// handler into the event loop.
void TfrmTICCI::ReadChoicesAndRedraw() {
    try {
        TIndicatorPanel::ReadChoicesAndRedraw();
    } catch (const std::exception&) {
        Log().LogError("Error in CCI");
        // After a failed build the pane's analysis is cleared, while the controls keep their
        // values, so the next change tries again with the settings then shown.
        ClearAnalysis();
    }
}
