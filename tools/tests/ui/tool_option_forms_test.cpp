// Tests of the tool option dialogs, the ratio and count dialogs and the
// end-of-wave dialogs over QvDesk.Ini, driven as a user does: OK on a missing
// section writes every key with its default and the panel rows, Cancel after
// edits writes nothing, unknown stored values map as the tools read them, and
// the named sets of several files are written and read back together.
#include "tools/ui/color_button.h"
#include "tools/ui/end_of_wave_forms.h"
#include "tools/ui/line_option_forms.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/qv_ratios_with_internal.h"
#include "tools/ui/ratio_option_forms.h"
#include "tools/ui/square_options_form.h"

#include "core/counts_list.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "core/tests/recording_log.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "tools/set_files.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks that the option dialogs and the text of QvDesk.Ini agree in both directions. A typical
// test writes the file or leaves it absent, makes a form, works its controls, presses OK or Cancel
// and reads the keys back. FormCases holds the expected sections and defaults as data for one
// broad test; the others each follow a narrower rule. Messages are collected by TScriptedPrompt,
// and steps for a file dialog are queued before the click that opens it, since that click does not
// return until the dialog closes.
constexpr const char* kMissing = "<missing>";

// GoogleTest makes a new fixture object for each test, so help_ starts empty every time. The
// folder root_ comes from TTestBase.
class ToolOptionForms : public ::testing::Test, protected TTestBase {
protected:
    void SetUp() override {
        // The handler holds this fixture's pointer, so TearDown has to replace it with an empty
        // one before the fixture is destroyed.
        SetToolDialogHelpHandler([this](int context) { help_.push_back(context); });
    }
    void TearDown() override { SetToolDialogHelpHandler({}); }

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next form reads it.
    void WriteDesk(const std::string& text) const { std::ofstream(root_ / "QvDesk.Ini") << text; }
    // The raw text, for checks that nothing at all was written. A file that does not exist gives
    // an empty string.
    std::string DeskText() const {
        std::ifstream in(root_ / "QvDesk.Ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads through a new TQvDeskIni on each call. The default kMissing keeps an absent key apart
    // from one stored empty, such as "CurrentSet" with no set chosen.
    static std::string Key(const char* section, const std::string& key) {
        return TQvDeskIni().ReadString(section, key, kMissing);
    }
    template <class T>
    static T* Child(QWidget& w, const char* name) {
        // Looks the control up by type and object name. EXPECT is used because ASSERT cannot
        // return from a function with a result; a wrong name gives null along with the failure.
        T* child = w.findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }

    // The help contexts asked for, in order.
    std::vector<int> help_;
};

// What one section must hold after OK. A key paired with kMissing must not be there, and with rows
// at 0 the check for "no further row" falls on "R1".
struct TSectionKeys {
    const char* section;
    std::vector<std::pair<const char*, const char*>> keys;
    int rows;            // "R1".."Rn" and no "R(n+1)"
    bool width_color;    // the panel also writes "Width"n and "Color"n
};

// One dialog with the sections its OK writes. It carries a factory and not a form, because the
// test needs two forms per case, one for Cancel and one for OK. A help of 0 means the Help button
// must report nothing.
struct TFormCase {
    const char* name;
    std::function<std::unique_ptr<TToolOptionForm>()> make;
    int help;
    std::vector<TSectionKeys> sections;
};

// Gives the forms with a default constructor one common signature, so that &Make<T> fits the
// factory field of a case.
template <class T>
std::unique_ptr<TToolOptionForm> Make() {
    return std::make_unique<T>();
}

// One class serves the price, calendar and bar counts; the member function passed in picks which,
// and it must run before the form is used.
std::unique_ptr<TToolOptionForm> MakeCounts(void (TfrmPriceTimeCounts::*setup)()) {
    auto form = std::make_unique<TfrmPriceTimeCounts>();
    (form.get()->*setup)();
    return form;
}

template <class T>
std::unique_ptr<TToolOptionForm> MakePriceRatio() {
    // These forms are clicked without being shown, so LoadControls is called by hand before the
    // form is handed over.
    auto form = std::make_unique<T>();
    form->LoadControls();
    return form;
}

// Shared by the price ratio forms, the price half of "price and time" and every end-of-wave
// section: a changed default here changes the expectation for all of them.
const std::vector<std::pair<const char*, const char*>> kProjectionKeys = {
    {"Option", "Range"}, {"Prices", "HiLo"}, {"CurrentSet", ""},
    {"ShowLabels", "1"}, {"ShowReferenceLines", "1"}, {"ShowAllProjections", "1"}};

// The values are the exact texts expected in the file, so "1", "True" and "Yes" are not
// interchangeable: "ShowLabels" is "1" in one section and "True" in another.
std::vector<TFormCase> FormCases() {
    std::vector<TFormCase> cases = {
        {"trend", &Make<TfrmTrendLineType>, 7010, {{"TrendOptions", {{"Extension", "None"}, {"Line Color", "255"}}, 0, false}}},
        {"parallel", &Make<TfrmPLMethod>, 7020, {{"ParallelOptions", {{"Line Color", "16711680"}}, 0, false}}},
        {"regression", &Make<TrlOptions>, 7060,
         {{"RegressionOptions",
           {{"ShowTrendLine", "1"}, {"ShowSDBands", "1"}, {"PriceType", "1"}, {"AutoUpdate", "0"},
            {"UpperSDs", "1.000"}, {"LowerSDs", "1.000"}, {"Line Color", "8421376"}},
           0, false}}},
        {"babson", &Make<TfrmBabsonOptions>, 7030,
         {{"BabsonOptions",
           {{"CurrentSet", ""}, {"UpperLineCnt", "0"}, {"LowerLineCnt", "0"}, {"DivisionLineCnt", "0"},
            {"FibDivisions", "No"}, {"Extend", "0"}, {"Line Color", "32768"}},
           10, true}}},
        {"andrews", &Make<TfrmAndrewsOptions>, 7050,
         {{"AndrewsOptions",
           {{"CurrentSet", ""}, {"UpperLineCnt", "0"}, {"LowerLineCnt", "0"}, {"AutoSchiff", "No"},
            {"Extend", "0"}, {"Line Color", "16711935"}},
           10, true}}},
        {"cycle accordion", &Make<TCycleAccordionForm>, 6040,
         {{"CycleAccordion",
           {{"LineCount", "4"}, {"ToEndOfScreen", "0"}, {"ShowLabels", "0"}, {"Linecolor", "16711680"},
            {"Long Lines", "1"}},
           0, false}}},
        {"three dates", &Make<TfrmTratio3dates>, 6020,
         {{"Time3Ratios",
           {{"UseLongLines", "False"}, {"CurrentSet", ""}, {"ShowLabels", "True"}, {"Line Color", "0"}}, 18, true}}},
        {"percent of price", &Make<TfrmPctPrice>, 5130,
         {{"PricePctRatios", {{"Line Color", "16711935"}, {"CurrentSet", kMissing}}, 12, true}}},
        {"gann", &Make<TfrmGannAngles>, 7040,
         {{"GannOptions",
           {{"DrawDir", "Up"}, {"Define1x1", "Draw"}, {"Extend", "0"}, {"TicsPerBar", "10"}, {"CurrentSet", ""},
            {"Line Color", "0"}},
           18, true}}},
        {"square", &Make<TfrmPTSqOptions>, 6050,
         {{"PTSquareOptions",
           {{"ShowLabels", "1"}, {"Define1x1", "Draw"}, {"DrawDirection", "Up"}, {"Price", "100"}, {"Time", "100"},
            {"Units", "Whole"}, {"CurrentSet", ""}, {"Reflect", "0"}, {"Repeat", "0"}, {"DrawBorder", "1"},
            {"BoxOnly", "0"}, {"PricePerTick", "1"}, {"Snap", "0"}, {"BoxColor", "8421504"}},
           0, false},
          {"PTSquareHorizontalRatios", {}, 12, true},
          {"PTSquareVerticalRatios", {}, 12, true},
          {"PTSquareAngleRatios", {{"Color1", kMissing}, {"Width1", "1"}}, 12, false}}},
        {"range angles", &Make<TfrmRaoptions>, 7080,
         {{"RetAngleRatios",
           {{"Line Color", "32768"}, {"Use Closes", "0"}, {"Automatic", "0"}, {"CurrentSet", ""}, {"Snap", "0"}},
           12, true}}},
        {"price and time", &Make<TPriceAndTimeSetupForm>, 0,
         {{"CombinedFibPriceRetRatios", kProjectionKeys, 16, true},
          {"CombinedFibTime2Ratios",
           {{"UseInternal", "False"}, {"UseLongLines", "False"}, {"CurrentSet", ""}, {"ShowLabels", "True"},
            {"Line Color", "0"}},
           18, true},
          {"CombinedRet2Ratios", {{"CurrentSet", ""}}, 0, false}}},
        {"APP", &MakePriceRatio<TfrmPriceRatioApp>, 5107, {{"FibPriceAppRatios", kProjectionKeys, 16, true}}},
        {"RET", &MakePriceRatio<TfrmPriceRatioRet>, 5106, {{"FibPriceRetRatios", kProjectionKeys, 16, true}}},
        {"EXP", &Make<TfrmPriceRatioExp>, 5108, {{"FibPriceExpRatios", kProjectionKeys, 16, true}}},
        {"two dates", &Make<TfrmTratio2dates>, 6010,
         {{"Time2Ratios",
           {{"UseInternal", "False"}, {"UseLongLines", "False"}, {"CurrentSet", ""}, {"ShowLabels", "True"},
            {"Line Color", "0"}},
           18, true}}},
        {"price counts", [] { return MakeCounts(&TfrmPriceTimeCounts::SetupPriceCounts); }, 5120,
         {{"PriceCounts",
           {{"Units", "Whole"}, {"RepeatEnabled", "False"}, {"CurrentSet", ""}, {"ShowLabels", "True"},
            {"Start at zero", "0"}, {"Line Color", "16711680"}},
           36, true}}},
        {"bar counts", [] { return MakeCounts(&TfrmPriceTimeCounts::SetupTDTimeCounts); }, 6030,
         {{"TDTimeCounts",
           {{"RepeatEnabled", "False"}, {"UseLongLines", "False"}, {"CurrentSet", ""}, {"ShowLabels", "True"},
            {"Line Color", "16711680"}},
           36, true}}},
        {"fast fib time", &Make<TFastFibTProjectionsForm>, 6015,
         {{"FibTimeAutoHHLLRatios", {{"LabelsOn", "1"}, {"CurrentSet", ""}, {"Line Color", "0"}}, 5, true},
          {"FibTimeAutoRETRatios", {{"Line Color", "0"}}, 5, true},
          {"FibTimeAutoAPPRatios", {{"Line Color", "0"}}, 5, true}}},
    };
    // The sections of each end-of-wave dialog, with wave 2 in the first entry; wave 7 therefore
    // reads entry 5.
    const std::vector<std::vector<const char*>> waves = {
        {"FibWave2RetW1"},
        {"FibWave3AppW1", "FibWave3RetW2"},
        {"FibWave4RetW3", "FibWave4AppW2", "FibWave4RetW1_3"},
        {"FibWave5AppW1", "FibWave5AppW1_3", "FibWave5RetW4", "FibWave3_5RetW2"},
        {"FibWaveCAppWA", "FibWaveCRetWB"},
        {"FibWaveGartleyAppWA", "FibWaveGartleyRetWB", "FibWaveGartleyRet"}};
    for (int wave = 2; wave <= 7; ++wave) {
        // The wave is captured by value, because the factory runs long after this loop has ended.
        TFormCase c{"end of wave", [wave] { return std::make_unique<TEndOfWaveForm>(wave, nullptr); }, 5111, {}};
        for (const char* section : waves[static_cast<size_t>(wave - 2)])
            c.sections.push_back({section, kProjectionKeys, 16, false});
        cases.push_back(c);
    }
    return cases;
}

}  // namespace

// Each case runs twice from a missing file: first edits and Cancel, then a fresh form and OK
// without edits, so the values found are the dialog's own defaults.
TEST_F(ToolOptionForms, OkOnMissingSectionsWritesEveryKeyAndCancelAfterEditsWritesNothing) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.name);
        // Without this the sections written by the case before would still be there, and the check
        // after Cancel would find a file.
        fs::remove(root_ / "QvDesk.Ini");
        {
            std::unique_ptr<TToolOptionForm> form = c.make();
            // Every check box and spin box is touched, so that Cancel has something to drop. Ratio
            // fields and radio buttons are left alone.
            for (QCheckBox* check : form->findChildren<QCheckBox*>()) check->toggle();
            for (QSpinBox* spin : form->findChildren<QSpinBox*>()) spin->setValue(spin->minimum());
            form->CancelButton()->click();
            EXPECT_EQ(form->result(), QDialog::Rejected);
            // This also shows that opening a form does not create the file.
            EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini")) << DeskText();
        }
        std::unique_ptr<TToolOptionForm> form = c.make();
        form->HelpButton()->click();
        EXPECT_EQ(help_, c.help > 0 ? std::vector<int>{c.help} : std::vector<int>{});
        // The list gathers over all cases of this one test, so it is emptied before the next.
        help_.clear();
        form->OkButton()->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        for (const TSectionKeys& s : c.sections) {
            SCOPED_TRACE(s.section);
            // For a key expected as kMissing this compares the default with itself, which holds
            // only while the key is absent.
            for (const auto& [key, value] : s.keys) EXPECT_EQ(Key(s.section, key), value) << key;
            for (int n = 1; n <= s.rows; ++n) {
                EXPECT_NE(Key(s.section, "R" + std::to_string(n)), kMissing) << n;
                if (s.width_color) {
                    EXPECT_NE(Key(s.section, "Color" + std::to_string(n)), kMissing) << n;
                }
            }
            // Catches a panel with too many rows: with 10 rows it looks for "R11", and for a
            // section without rows it looks for "R1".
            EXPECT_EQ(Key(s.section, "R" + std::to_string(s.rows + 1)), kMissing);
        }
    }
}

// Stored values the controls cannot show map to what the tools read them as.
TEST_F(ToolOptionForms, StoredValuesMapAsTheToolsReadThem) {
    WriteDesk(
        "[TrendOptions]\nExtension=Sideways\n"
        "[RegressionOptions]\nPriceType=4\nAutoUpdate=1\n"
        "[CycleAccordion]\nToEndOfScreen=1\n"
        "[GannOptions]\nLine Color=255\n"
        "[BabsonOptions]\nDivisionLineCnt=3\nFibDivisions=Yes\nUpperLineCnt=-4\n");
    TfrmTrendLineType trend;
    // "Sideways" is no known extension: the form falls back to the segment button, and OK then
    // stores "None" in its place.
    EXPECT_TRUE(Child<QRadioButton>(trend, "rbSegment")->isChecked());
    trend.OkClick();
    EXPECT_EQ(Key("TrendOptions", "Extension"), "None");

    TrlOptions regression;
    // The stored 4 appears as "HL avg", and OK writes that entry's own number, 6. The numbers in
    // the file are thus not positions in the list.
    EXPECT_EQ(Child<QComboBox>(regression, "PriceType")->currentText(), "HL avg");
    regression.OkClick();
    EXPECT_EQ(Key("RegressionOptions", "PriceType"), "6");
    EXPECT_EQ(Key("RegressionOptions", "AutoUpdate"), "1");
    // Each of the five list positions must come back from its stored number, or a saved choice
    // would reopen as another.
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(TrlOptions::PriceTypeIndex(TrlOptions::PriceTypeOfIndex(index)), index);

    TCycleAccordionForm cycle;
    cycle.OkClick();
    // The file held 1 and OK was pressed without an edit, yet 0 is written: this stored choice is
    // not carried over.
    EXPECT_EQ(Key("CycleAccordion", "ToEndOfScreen"), "0");

    TfrmGannAngles gann;
    gann.OkClick();
    // The stored colour survives; the default for this section is 0, so 255 cannot have come from
    // there.
    EXPECT_EQ(Key("GannOptions", "Line Color"), "255");

    TfrmBabsonOptions babson;
    // A negative line count is raised to 0, the lowest the spin box shows.
    EXPECT_EQ(Child<QSpinBox>(babson, "UpperLineCnt")->value(), 0);
    babson.OkClick();
    EXPECT_EQ(Key("BabsonOptions", "DivisionLineCnt"), "3");
    EXPECT_EQ(Key("BabsonOptions", "FibDivisions"), "Yes");
}

TEST_F(ToolOptionForms, GannDrawThe1x1DisablesDirectionAndTicksAndBadTicksKeepTheDialogOpen) {
    TScriptedPrompt prompt;
    // With no file the form starts from its defaults, which is why the controls for direction and
    // ticks begin disabled.
    TfrmGannAngles gann;
    auto* tics = Child<QLineEdit>(gann, "TicsPerBar");
    auto* direction = Child<QGroupBox>(gann, "DirectionGroup");
    EXPECT_FALSE(direction->isEnabled());  // "Draw" by default
    EXPECT_FALSE(tics->isEnabled());
    Child<QRadioButton>(gann, "rbUseTics")->click();
    EXPECT_TRUE(direction->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(gann, "rbDown")->isEnabled());
    EXPECT_TRUE(tics->isEnabled());
    Child<QRadioButton>(gann, "rbDraw")->click();
    EXPECT_FALSE(direction->isEnabled());
    // The button is off because its group is: Qt disables the children along with their parent.
    EXPECT_FALSE(Child<QRadioButton>(gann, "rbUp")->isEnabled());
    EXPECT_FALSE(tics->isEnabled());

    Child<QRadioButton>(gann, "rbUseTics")->click();
    // A fraction, a word and an empty field: each must be refused with one message, leaving the
    // form unaccepted and the file unwritten. That makes the three messages counted below.
    for (const char* bad : {"12.5", "abc", ""}) {
        tics->setText(bad);
        gann.OkClick();
        EXPECT_NE(gann.result(), QDialog::Accepted) << bad;
        EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini")) << bad;
    }
    ASSERT_EQ(prompt.messages.size(), 3u);
    EXPECT_NE(prompt.messages[0].find("\"Ticks per bar\""), std::string::npos) << prompt.messages[0];
    // The leading blank is accepted and dropped, so "16" is stored.
    tics->setText(" 16");
    Child<QRadioButton>(gann, "rbDown")->click();
    gann.OkClick();
    EXPECT_EQ(gann.result(), QDialog::Accepted);
    EXPECT_EQ(Key("GannOptions", "TicsPerBar"), "16");
    EXPECT_EQ(Key("GannOptions", "Define1x1"), "UseTics");
    EXPECT_EQ(Key("GannOptions", "DrawDir"), "Down");

    // The stored choice of ticks enables them on load.
    TfrmGannAngles again;
    EXPECT_TRUE(Child<QLineEdit>(again, "TicsPerBar")->isEnabled());
}

TEST_F(ToolOptionForms, SquareEnablingFollowsTheBoxDeterminationAndItsSetIsThreeFiles) {
    TfrmPTSqOptions square;
    auto* reflect = Child<QCheckBox>(square, "cbReflect");
    auto* price = Child<QSpinBox>(square, "Price");
    auto* per_tick = Child<QSpinBox>(square, "PricePerTick");
    auto* up = Child<QRadioButton>(square, "rbUp");
    // One line per way to determine the box: which of the price and time fields, the price per bar
    // field, the direction and "Reflect" can be used under it.
    struct {
        const char* choice;
        bool price_time, per_bar, direction, reflect;
    } rules[] = {{"rbUserDefined", true, false, true, false},
                 {"rbDraw", false, false, false, true},
                 {"rbPricePerBar", false, true, true, false}};
    for (const auto& r : rules) {
        Child<QRadioButton>(square, r.choice)->click();
        EXPECT_EQ(price->isEnabled(), r.price_time) << r.choice;
        EXPECT_EQ(Child<QSpinBox>(square, "Time")->isEnabled(), r.price_time) << r.choice;
        EXPECT_EQ(per_tick->isEnabled(), r.per_bar) << r.choice;
        EXPECT_EQ(up->isEnabled(), r.direction) << r.choice;
        EXPECT_EQ(reflect->isEnabled(), r.reflect) << r.choice;
        // The units are the one choice that stays open under all three.
        EXPECT_TRUE(Child<QRadioButton>(square, "rbTics")->isEnabled()) << r.choice;
    }
    // "Reflect" checked under "Draw the box", then "User defined" and back.
    Child<QRadioButton>(square, "rbDraw")->click();
    // Leaving "Draw the box" clears the check as well as disabling it, so coming back finds
    // "Reflect" enabled but off. It is not remembered.
    reflect->setChecked(true);
    Child<QRadioButton>(square, "rbUserDefined")->click();
    Child<QRadioButton>(square, "rbDraw")->click();
    EXPECT_TRUE(reflect->isEnabled());
    EXPECT_FALSE(reflect->isChecked());

    // A set saved under N is three files; a change of rows clears the name;
    // loading brings the rows and the name back.
    fs::create_directories(root_ / "QVSets");
    // The first and third panels are changed, so the test sees that both the first and the last of
    // the three files carry their own rows.
    square.Panel(0)->Field(0)->setText("0.777");
    square.Panel(2)->Field(1)->setText("0.333");
    // Only the .pth path is given; the .ptv and .pta names are made from the same stem.
    square.SaveSetTo((root_ / "QVSets" / "Box.pth").string());
    for (const char* ext : {"Box.pth", "Box.ptv", "Box.pta"}) EXPECT_TRUE(fs::exists(root_ / "QVSets" / ext)) << ext;
    EXPECT_EQ(square.SetNameText()->text(), "Box");
    // The rows no longer match the saved set, so its name must go, or OK would store "Box" as
    // current with other ratios.
    square.Panel(0)->Field(0)->setText("0.100");
    square.Panel(2)->Field(1)->setText("0.200");
    EXPECT_EQ(square.SetNameText()->text(), "");
    square.LoadSetFrom((root_ / "QVSets" / "Box.pth").string());
    EXPECT_EQ(square.Panel(0)->Field(0)->text(), "0.777");
    EXPECT_EQ(square.Panel(2)->Field(1)->text(), "0.333");
    EXPECT_EQ(square.SetNameText()->text(), "Box");
    square.OkClick();
    EXPECT_EQ(Key("PTSquareOptions", "CurrentSet"), "Box");
    EXPECT_EQ(Key("PTSquareOptions", "Define1x1"), "Draw");
    // A row is stored as a flag, a comma and the value, "0,0.777" for one; substr(2) drops the
    // flag and the comma and leaves "0.777".
    EXPECT_EQ(Key("PTSquareHorizontalRatios", "R1").substr(2), "0.777");
}

TEST_F(ToolOptionForms, PriceAndTimeCombinedSetsInBothModes) {
    TScriptedPrompt prompt;
    fs::create_directories(root_ / "QVSets");
    // The two modes use other sections and other file extensions, so each gets a stem of its own
    // and must not disturb the other.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const TPriceAndTimeMode& m = PriceAndTimeMode(mode);
        const std::string stem = mode == 0 ? "Pair" : "Triple";
        const fs::path combined = root_ / "QVSets" / (stem + "." + m.combined_extension);
        {
            TPriceAndTimeSetupForm form;
            form.LoadMode(mode);
            // isVisibleTo asks whether the button would show if the form did. The form is not
            // shown here, so isVisible would be false in any case.
            EXPECT_FALSE(form.PricePanel()->SaveSetButton()->isVisibleTo(&form));
            form.PricePanel()->Field(0)->setText("0.444");
            form.TimePanel()->Field(2)->setText("2.618");
            form.SaveSetTo(combined.string());
            EXPECT_EQ(form.SetNameText()->text(), QString::fromStdString(stem));
        }
        TCombinedSetNames names;
        ASSERT_EQ(ReadCombinedSetFile(combined.string(), names), TSetFileLoad::kLoaded);
        // The combined file holds bare file names and no folder; the two parts are found beside
        // it.
        EXPECT_EQ(names.price_file, stem + "." + m.price_extension);
        EXPECT_EQ(names.time_file, stem + "." + m.time_extension);
        EXPECT_TRUE(fs::exists(root_ / "QVSets" / names.price_file));
        EXPECT_TRUE(fs::exists(root_ / "QVSets" / names.time_file));

        TPriceAndTimeSetupForm form;
        form.LoadMode(mode);
        // A new form starts from the default 0.382, as saving a set wrote no rows to QvDesk.Ini.
        // The 0.444 after the load can thus only come from the set's files.
        EXPECT_EQ(form.PricePanel()->Field(0)->text(), "0.382");
        form.LoadSetFrom(combined.string());
        EXPECT_EQ(form.PricePanel()->Field(0)->text(), "0.444");
        EXPECT_EQ(form.TimePanel()->Field(2)->text(), "2.618");
        EXPECT_EQ(form.SetNameText()->text(), QString::fromStdString(stem));
        form.OkClick();
        // One OK stores the name in three places: the combined section and the sections of both
        // parts.
        EXPECT_EQ(Key(m.combined_section, "CurrentSet"), stem);
        EXPECT_EQ(Key(m.price_section, "CurrentSet"), stem);
        EXPECT_EQ(Key(m.time_section, "CurrentSet"), stem);
        EXPECT_EQ(Key(m.price_section, "R1").substr(2), "0.444");
        // The key belongs to the first mode only; in the second it must be absent, not "False".
        EXPECT_EQ(Key(m.time_section, "UseInternal"), mode == 0 ? "False" : kMissing);

        // Shown again, the combined name comes from the section.
        TPriceAndTimeSetupForm shown;
        shown.LoadMode(mode);
        EXPECT_EQ(shown.SetNameText()->text(), QString::fromStdString(stem));
    }
    // A combined file naming a missing time set loads only the price set (see
    // below); an unparsable one is told with its quoted path; a missing one
    // changes nothing.
    TPriceAndTimeSetupForm form;
    form.LoadMode(0);
    const fs::path only_price = root_ / "QVSets" / "Half.RT2";
    SaveCombinedSetFile(only_price.string(), {"Pair.CP2", "Gone.CT2"});
    // A mark in the time panel: still 9.000 after the load, it shows that the missing time set
    // left those rows as they were.
    form.TimePanel()->Field(2)->setText("9.000");
    form.LoadSetFrom(only_price.string());
    EXPECT_EQ(form.PricePanel()->Field(0)->text(), "0.444");
    EXPECT_EQ(form.TimePanel()->Field(2)->text(), "9.000");
    ASSERT_EQ(prompt.messages.size(), 1u);
    // Emptied so that the next count speaks for the broken file alone.
    prompt.messages.clear();
    const fs::path broken = root_ / "QVSets" / "Broken.RT2";
    std::ofstream(broken) << "<QV><sets";
    form.LoadSetFrom(broken.string());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Unable to open \"" + broken.string() + "\"");
    form.LoadSetFrom((root_ / "QVSets" / "None.RT2").string());
    // Still the one message from the broken file: a combined file that does not exist adds none.
    EXPECT_EQ(prompt.messages.size(), 1u);
}

// "Load Set" of a combined set one of whose two files is gone loads the one
// there, says which file was not found and shows no set's name, so OK
// stores the combined set as current nowhere, nor the gone file's set.
TEST_F(ToolOptionForms, ACombinedSetWithAFileGoneIsToldAndNotStoredAsCurrent) {
    TScriptedPrompt prompt;
    const fs::path sets = root_ / "QVSets";
    fs::create_directories(sets);
    const TPriceAndTimeMode& m = PriceAndTimeMode(0);
    {
        // Makes a whole set first, "Pair.RT2" with its two parts. The form is gone before the
        // cases begin.
        TPriceAndTimeSetupForm saving;
        saving.LoadMode(0);
        saving.PricePanel()->Field(0)->setText("0.444");
        saving.TimePanel()->Field(2)->setText("2.618");
        saving.SaveSetTo((sets / "Pair.RT2").string());
    }
    // One combined set with a part gone: its names, the file that was not found, and the sections
    // of the part that loads and the part that does not.
    struct Case { TCombinedSetNames names; const char* gone; const char* kept_section; const char* gone_section; };
    const Case kCases[] = {
        {{"Pair.CP2", "Gone.CT2"}, "Gone.CT2", m.price_section, m.time_section},
        {{"Gone.CP2", "Pair.CT2"}, "Gone.CP2", m.time_section, m.price_section},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.gone);
        SaveCombinedSetFile((sets / "Half.RT2").string(), c.names);
        // Seeded with an old name, so an empty value after OK proves that the name was cleared and
        // not merely never written.
        TQvDeskIni().WriteString(m.combined_section, "CurrentSet", "Before");
        TQvDeskIni().WriteString(c.gone_section, "CurrentSet", "Before");
        prompt.messages.clear();
        TPriceAndTimeSetupForm form;
        form.LoadMode(0);
        form.show();
        // Queued before the click, because the click returns only when the file dialog has closed.
        WhenShown<QFileDialog>([](QFileDialog* d) { EXPECT_TRUE(ChooseInFileDialog(d, "Half").took); });
        QTest::mouseClick(Child<QPushButton>(form, "LoadSetButton"), Qt::LeftButton);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0],
                  "The set \"Half\" names files that were not found:\n\"" + (sets / c.gone).string() + "\"");
        EXPECT_EQ(form.SetNameText()->text(), "");
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(Key(m.combined_section, "CurrentSet"), "");
        // The part that was found is a whole set of its own, so its section does get its name.
        EXPECT_EQ(Key(c.kept_section, "CurrentSet"), "Pair");
        EXPECT_EQ(Key(c.gone_section, "CurrentSet"), "");
    }
}

TEST_F(ToolOptionForms, PriceRatiosEditTheAutoSectionOnlyWithAuto) {
    for (bool with_auto : {false, true}) {
        TfrmPriceRatioRet form;
        // The mode decides which section the form works on, so it is set before LoadControls reads
        // anything.
        form.AutoMode = with_auto;
        form.LoadControls();
        const char* section = with_auto ? "AUTOFibPriceRetRatios" : "FibPriceRetRatios";
        EXPECT_EQ(form.Section(), section);
        EXPECT_EQ(form.Panel()->FileExtension, "RET");
        Child<QRadioButton>(form, "rbPercent")->click();
        form.OkClick();
        EXPECT_EQ(Key(section, "Option"), "Percent");
    }
    // Read after the pass with auto, so the plain section has kept what the first pass stored
    // there.
    EXPECT_EQ(Key("FibPriceRetRatios", "Option"), "Percent");
}

TEST_F(ToolOptionForms, TwoDatesRefusesACheckedInternalRatioAboveOne) {
    TfrmTratio2dates form;
    TQVRatiosWithInternal* panel = form.Panel();
    int beeps = 0;
    // Replaces the sound with a counter, so a refusal can be checked without hearing it.
    panel->SetBeep([&] { ++beeps; });
    ASSERT_EQ(panel->RatioCount(), 18);
    // Rows count from 1 in the file and from 0 in the panel: index 13 is "R14".
    panel->CheckBox(13)->setChecked(true);  // row 14
    panel->Field(13)->setText("1.272");
    panel->InternalCheck()->click();
    EXPECT_TRUE(panel->GetUseInternal());
    // A checked ratio above 1 turns red as soon as internal ratios are asked for; row 12, which
    // the test left alone, keeps its plain colour.
    EXPECT_EQ(panel->Field(13)->styleSheet(), "color: red;");
    EXPECT_EQ(panel->Field(11)->styleSheet(), "");
    form.OkClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini"));
    QCloseEvent close;  // the window's close button is refused too
    QApplication::sendEvent(&form, &close);
    // A new QCloseEvent counts as accepted, so false here means that the form turned it down.
    EXPECT_FALSE(close.isAccepted());

    // The same 1.272 is acceptable once internal ratios are off, so nothing else about the row had
    // stopped OK.
    panel->InternalCheck()->click();
    EXPECT_EQ(panel->Field(13)->styleSheet(), "");
    form.OkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Key("Time2Ratios", "R14"), "1,1.272");
    EXPECT_EQ(Key("Time2Ratios", "UseInternal"), "False");
}

// The three-dates dialog's line colour opens the colour dialog folded to its
// basic colours; the two-dates dialog's opens it whole.
TEST_F(ToolOptionForms, ThreeDatesColourOffersNoFullColourDialog) {
    TfrmTratio3dates three;
    TfrmTratio2dates two;
    // Just one colour button, so the findChild below cannot pick another.
    ASSERT_EQ(three.findChildren<TWin95ColorButton*>().size(), 1);
    EXPECT_FALSE(three.findChild<TWin95ColorButton*>()->ColorDlgFullOpen());
    EXPECT_TRUE(two.findChild<TWin95ColorButton*>()->ColorDlgFullOpen());
}

TEST_F(ToolOptionForms, CountsDialogModes) {
    // long_lines stands for more than its name: where the long lines box shows, the units and
    // "start at zero" are hidden, and the other way round.
    struct {
        void (TfrmPriceTimeCounts::*setup)();
        const char* title;
        const char* section;
        const char* extension;
        bool long_lines;
        int help;
    } modes[] = {{&TfrmPriceTimeCounts::SetupPriceCounts, "Price Counts", "PriceCounts", "PC", false, 5120},
                 {&TfrmPriceTimeCounts::SetupCDTimeCounts, "Time Projections Using CD Counts", "CDTimeCounts", "CDC",
                  true, 6030},
                 {&TfrmPriceTimeCounts::SetupTDTimeCounts, "Time Projections Using Bar Counts", "TDTimeCounts", "TDC",
                  true, 6030}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.title);
        TfrmPriceTimeCounts form;
        (form.*m.setup)();
        EXPECT_EQ(form.windowTitle(), m.title);
        EXPECT_EQ(form.Panel()->IniSection, m.section);
        EXPECT_EQ(form.Panel()->FileExtension, m.extension);
        EXPECT_EQ(form.HelpContext(), m.help);
        EXPECT_EQ(Child<QCheckBox>(form, "cbLongLines")->isVisibleTo(&form), m.long_lines);
        EXPECT_EQ(Child<QGroupBox>(form, "UnitsGroup")->isVisibleTo(&form), !m.long_lines);
        EXPECT_EQ(Child<QCheckBox>(form, "cbStartAtZero")->isVisibleTo(&form), !m.long_lines);
        EXPECT_EQ(form.Panel()->RatioCount(), 36);
        // Row 1 starts at 13 in all three modes.
        EXPECT_EQ(form.Panel()->Field(0)->text(), "13");
        Child<QCheckBox>(form, "cbRepeat")->setChecked(true);
        form.OkClick();
        EXPECT_EQ(Key(m.section, "RepeatEnabled"), "True");
    }
}

// A damaged count row in QvDesk.Ini is shown as the tool reads it, the
// section's default count, and OK writes that count back, never 0; rows
// around it keep their own counts, and a row of another section its own.
TEST_F(ToolOptionForms, CountsDialogShowsADamagedRowAsTheToolReadsIt) {
    TScriptedPrompt prompt;
    // Each damaged row fails in its own way: letters, a power of ten, a number too large for a
    // 32-bit integer and a lone minus sign. "R2" is good and stands between them.
    WriteDesk("[CDTimeCounts]\nR1=1,abc\nR2=1,34\nR3=1,1e3\nR4=1,99999999999\n"
              "[PriceCounts]\nR1=1,-\n");
    struct Mode {
        void (TfrmPriceTimeCounts::*setup)();
        const char* section;
        // Reads the same section the way the tool does, without the dialog.
        std::function<TCountsList()> tool;
    } modes[] = {{&TfrmPriceTimeCounts::SetupCDTimeCounts, "CDTimeCounts", TCountsList::CreateTimeCounts},
                 {&TfrmPriceTimeCounts::SetupPriceCounts, "PriceCounts", TCountsList::CreatePriceCounts}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.section);
        // Read before the dialog opens: this is the measure for what the dialog shows and for what
        // is in the file after OK.
        const TCountsList before = m.tool();
        TfrmPriceTimeCounts form;
        (form.*m.setup)();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(form.Panel()->Field(i)->text().toStdString(), std::to_string(before.Row(i).Count)) << "row " << i + 1;
            EXPECT_EQ(form.Panel()->CheckBox(i)->isChecked(), before.Row(i).Enabled) << "row " << i + 1;
        }
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The text after << is evaluated only when the check fails, that is when there is a first
        // message to print.
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        const TCountsList after = m.tool();
        // All rows and not just the four above, since OK writes the whole list, including rows the
        // file never held.
        for (int i = 0; i < TCountsList::kRows; ++i) {
            EXPECT_EQ(after.Row(i).Count, before.Row(i).Count) << "row " << i + 1;
            EXPECT_EQ(after.Row(i).Enabled, before.Row(i).Enabled) << "row " << i + 1;
        }
    }
    // The damaged rows are the defaults the tool drew, disabled; the good row is kept.
    EXPECT_EQ(Key("CDTimeCounts", "R1"), "0,13");
    EXPECT_EQ(Key("CDTimeCounts", "R2"), "1,34");
    // "1e3" must not be read as 1 or as 1000; the row falls back to its default, 30.
    EXPECT_EQ(Key("CDTimeCounts", "R3"), "0,30");
    EXPECT_EQ(Key("CDTimeCounts", "R4"), "0,34");
    EXPECT_EQ(Key("PriceCounts", "R1"), "0,13");
}

// A damaged row is told in the log once, though its dialog reads the tool's
// set and its own rows as it opens and the tool reads it again; damaged
// anew, it is told anew.
TEST_F(ToolOptionForms, ADamagedRowIsToldOnceAsItsDialogOpens) {
    TScriptedPrompt prompt;
    // A dialog and the tool that reads the same section, so that one damaged row is met several
    // times in a run.
    struct Case {
        const char* name;
        const char* section;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<void()> tool;
    };
    const Case cases[] = {
        {"retracement ratios", "FibPriceRetRatios", [] { return std::make_unique<TfrmPriceRatioRet>(); },
         [] { TRatioList::CreateProjectionSet("FibPriceRetRatios"); }},
        {"expansion ratios", "FibPriceExpRatios", [] { return std::make_unique<TfrmPriceRatioExp>(); },
         [] { TRatioList::CreateProjectionSet("FibPriceExpRatios"); }},
        {"time counts", "CDTimeCounts",
         [] {
             auto form = std::make_unique<TfrmPriceTimeCounts>();
             form->SetupCDTimeCounts();
             return form;
         },
         [] { TCountsList::CreateTimeCounts(); }},
    };
    // Counts the log lines that name this row with this text. Searching for the damaged value as
    // well keeps the two rounds apart.
    auto told = [](const TRecordingLog& log, const std::string& row) {
        return std::count_if(log.lines.begin(), log.lines.end(), [&row](const auto& line) {
            return line.second.find("Damaged row " + row) != std::string::npos;
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round damages the same row with another text: a memory kept by row alone
        // would stay silent, and the count would be 0.
        for (const char* damage : {"1,abc", "1,xyz"}) {
            WriteDesk(std::string("[") + c.section + "]\nR2=" + damage + "\n");
            TRecordingLog log;
            std::unique_ptr<QDialog> form = c.open();
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            // One more reading while the form is open; the count must still be 1 afterwards.
            c.tool();
            form->reject();
            EXPECT_EQ(told(log, std::string("R2=") + damage), 1) << ::testing::PrintToString(log.lines);
        }
    }
}

// A count is typed and stored digit by digit, in any language: a group
// separator or decimal mark is refused rather than read as another number, and
// a count the rows would read back otherwise (cut to its first characters, or
// not whole) is refused before anything is written.
TEST_F(ToolOptionForms, CountFieldsTakeOnlyCountsTheRowsReadBack) {
    TScriptedPrompt prompt;
    // The default language belongs to the whole process, so it is kept here and put back at the
    // end; later tests would otherwise run in German.
    const QLocale saved;
    for (const QLocale& language : {QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(language.name().toStdString());
        // Set before the form is made, because a widget takes its language when it is created.
        QLocale::setDefault(language);
        fs::remove(root_ / "QvDesk.Ini");
        TfrmPriceTimeCounts form;
        form.SetupPriceCounts();
        QLineEdit* field = form.Panel()->Field(0);
        field->setFocus();
        field->selectAll();
        // This types "1,000" in English and "1.000" in German. Either could be misread as 1, so
        // the row must be refused in both.
        QTest::keyClicks(field, "1" + language.groupSeparator() + "000");
        form.OkClick();
        ASSERT_FALSE(prompt.messages.empty());
        EXPECT_NE(prompt.messages.back().find("\"Row 1\""), std::string::npos) << prompt.messages.back();
        EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini")) << "a refused count wrote nothing";
        field->selectAll();
        QTest::keyClicks(field, "1000");
        form.OkClick();
        EXPECT_EQ(Key("PriceCounts", "R1"), "0,1000");
        EXPECT_EQ(TCountsList::CreatePriceCounts().Row(0).Count, 1000);

        // Messages pile up over both languages, so the check below compares with the number so
        // far.
        const size_t told = prompt.messages.size();
        field->selectAll();
        QTest::keyClicks(field, "-2147483648");  // a whole number, but longer than a row's count
        ASSERT_EQ(field->text(), "-2147483648");
        form.OkClick();
        field->setText("2.5");  // as a set file may bring it
        form.OkClick();
        // One refusal for the long number and one for 2.5; the 1000 stored before both is still in
        // the file.
        EXPECT_EQ(prompt.messages.size(), told + 2);
        EXPECT_NE(prompt.messages.back().find("\"Row 1\""), std::string::npos) << prompt.messages.back();
        EXPECT_EQ(Key("PriceCounts", "R1"), "0,1000");
    }
    QLocale::setDefault(saved);
}

// The rows of "% of Price" take three decimals, as every ratio row does.
TEST_F(ToolOptionForms, PercentOfPriceRowsTakeThreeDecimals) {
    TScriptedPrompt prompt;
    struct Case {
        const char* typed;
        const char* stored;  // none: refused
    };
    // A comma is taken as the decimal mark and stored as a point, and a short number is not
    // padded: "12.5" stays "12.5". Four decimals are refused rather than rounded.
    const Case kCases[] = {{"12.25", "12.25"}, {"0,786", "0.786"}, {"0.7865", nullptr}, {"12.5", "12.5"}};
    for (const Case& c : kCases) {
        fs::remove(root_ / "QvDesk.Ini");
        TfrmPctPrice form;
        QLineEdit* field = Child<QLineEdit>(form, "value1_0");
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        const size_t told = prompt.messages.size();
        form.OkClick();
        if (c.stored) {
            EXPECT_EQ(form.result(), QDialog::Accepted) << c.typed;
            const std::string row = Key("PricePctRatios", "R1");
            // Compares only what follows the comma, as the flag before it is not what this test is
            // about.
            EXPECT_EQ(row.substr(row.find(',') + 1), c.stored) << c.typed;
        } else {
            EXPECT_NE(form.result(), QDialog::Accepted) << c.typed;
            ASSERT_EQ(prompt.messages.size(), told + 1) << c.typed;
            EXPECT_NE(prompt.messages.back().find("3 decimals"), std::string::npos) << prompt.messages.back();
            // The file was removed at the start of the case, so finding none means that the
            // refusal came before any writing.
            EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini")) << c.typed;
        }
    }
}

TEST_F(ToolOptionForms, FastFibTimeSetIsThreeFilesOfOneStem) {
    TFastFibTProjectionsForm form;
    EXPECT_EQ(form.CancelButton()->text(), "Close");
    form.Panel(1)->Field(0)->setText("0.555");
    QStringList filters;
    // These steps run inside the click on "SaveSetButton" below, while the file dialog is open.
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        // "fileNameEdit" is the object name Qt gives the name field of its own file dialog.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        QTest::keyClicks(name, "Quick");
        QTest::keyClick(name, Qt::Key_Return);
    });
    Child<QPushButton>(form, "SaveSetButton")->click();
    // The user is offered only .fft, although three files result; the other two take the typed
    // stem.
    EXPECT_EQ(filters, QStringList{"Fast fibT projections (*.fft)"});
    for (const char* file : {"Quick.fft", "Quick.ffr", "Quick.ffa"})
        EXPECT_TRUE(fs::exists(root_ / "QVSets" / file)) << file;
    EXPECT_EQ(form.SetNameText()->text(), "Quick");

    // An edit in the second panel clears the name, which stands for the rows of all three panels.
    form.Panel(1)->Field(0)->setText("0.100");
    EXPECT_EQ(form.SetNameText()->text(), "");
    form.LoadSetFrom((root_ / "QVSets" / "Quick.fft").string());
    EXPECT_EQ(form.Panel(1)->Field(0)->text(), "0.555");
    Child<QCheckBox>(form, "cbLabels")->setChecked(false);
    form.OkClick();
    // The set's name and the labels are stored with the first section only, while the 0.555 goes
    // to the section of its own panel.
    EXPECT_EQ(Key("FibTimeAutoHHLLRatios", "CurrentSet"), "Quick");
    EXPECT_EQ(Key("FibTimeAutoHHLLRatios", "LabelsOn"), "0");
    EXPECT_EQ(Key("FibTimeAutoRETRatios", "R1").substr(2), "0.555");
}

// Every "Load Set" of the tool dialogs, keyed as on a desktop: a set saved
// under a dotted name ("v1.5") is loaded by that name typed without its
// extension into the name field while the field holds the keyboard, and the
// dialog shows the set's name; another set the name begins like is left be.
TEST_F(ToolOptionForms, EveryLoadSetTakesADottedNameKeyedWithoutItsExtension) {
    TScriptedPrompt prompt;
    fs::create_directories(root_ / "QVSets");
    // One dialog with the ways to save a set, to load one and to read the name shown, so that a
    // single loop can drive forms that share no such interface.
    struct TLoadRoad {
        std::string what;
        std::function<std::unique_ptr<QWidget>()> make;
        // The way to the form's save and load dialogs, and the name it shows.
        std::function<void(QWidget&)> save, load;
        std::function<std::string(QWidget&)> shown;
    };
    auto panel = [](QWidget& form) { return form.findChild<TQVRatiosWithSetsSetup*>(); };
    // Returns a step that finds the button when it runs, because the form does not exist yet when
    // the table is filled.
    auto press = [](const char* name) {
        return [name](QWidget& form) {
            auto* button = form.findChild<QPushButton*>(name);
            ASSERT_TRUE(button) << name;
            button->click();
        };
    };
    // The three forms each have a SetNameText of their own, so the type is tried in turn. Any
    // other form gives "<no name>", which fails the comparison instead of following a null
    // pointer.
    auto label = [](QWidget& form) {
        QLabel* name = nullptr;
        if (auto* f = dynamic_cast<TfrmPTSqOptions*>(&form)) name = f->SetNameText();
        if (auto* f = dynamic_cast<TFastFibTProjectionsForm*>(&form)) name = f->SetNameText();
        if (auto* f = dynamic_cast<TPriceAndTimeSetupForm*>(&form)) name = f->SetNameText();
        return name ? name->text().toStdString() : std::string("<no name>");
    };
    auto ratios = [&](const char* what, std::function<std::unique_ptr<QWidget>()> make) {
        return TLoadRoad{what, std::move(make), [panel](QWidget& f) { panel(f)->SaveSetButton()->click(); },
                         [panel](QWidget& f) { panel(f)->LoadSetButton()->click(); },
                         [panel](QWidget& f) { return panel(f)->GetSetName(); }};
    };
    auto price_time = [](int mode) {
        // The mode is copied, since the factory is called after price_time has returned.
        return [mode] {
            auto form = std::make_unique<TPriceAndTimeSetupForm>();
            form->LoadMode(mode);
            return std::unique_ptr<QWidget>(std::move(form));
        };
    };
    // The ratio panel with sets is one class wherever it stands: the
    // pitchfork's dialog stands for all.
    const TLoadRoad roads[] = {
        ratios("Andrews Line Options", [] { return std::make_unique<TfrmAndrewsOptions>(); }),
        {"Squaring Price and Time", [] { return std::make_unique<TfrmPTSqOptions>(); }, press("SaveSetButton"),
         press("LoadSetButton"), label},
        {"Fast FibT Projections", [] { return std::make_unique<TFastFibTProjectionsForm>(); }, press("SaveSetButton"),
         press("LoadSetButton"), label},
        {"Price and Time, two pivots", price_time(0), press("SaveSetButton"), press("LoadSetButton"), label},
        {"Price and Time, three pivots", price_time(1), press("SaveSetButton"), press("LoadSetButton"), label},
    };
    for (const TLoadRoad& road : roads) {
        SCOPED_TRACE(road.what);
        const std::unique_ptr<QWidget> saving = road.make();
        WhenShown<QFileDialog>([](QFileDialog* d) { EXPECT_TRUE(ChooseInFileDialog(d, "v1.5").took); });
        road.save(*saving);
        // The whole "v1.5" must show: taking ".5" for an extension would leave "v1".
        ASSERT_EQ(road.shown(*saving), "v1.5");

        // A fresh dialog, as after the saving one was closed.
        const std::unique_ptr<QWidget> loading = road.make();
        // Rules out that the name was already there, so the last check proves the load.
        ASSERT_NE(road.shown(*loading), "v1.5");
        // Declared out here because the queued step fills it while the load call is still waiting.
        TFileDialogKeyed keyed;
        WhenShown<QFileDialog>([&](QFileDialog* d) { keyed = KeyIntoFileDialog(d, "v1.5"); });
        road.load(*loading);
        EXPECT_TRUE(keyed.focused);
        EXPECT_TRUE(keyed.took) << keyed.refused.toStdString();
        EXPECT_EQ(road.shown(*loading), "v1.5");
    }
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
}

// Own ratios stored outside the fields' range (12.5 and -2) are shown as
// they are, never as 9.999 and 0.000: OK tells the first, naming its field,
// and writes nothing; mended, they are written as typed.
TEST_F(ToolOptionForms, EndOfWaveStoredRatiosOutOfRangeAreToldNotCut) {
    std::string rows = "[FibWave3AppW1]\n";
    for (int n = 1; n <= 16; ++n)
        rows += "R" + std::to_string(n) + "=" + (n == 12 ? "1,12.500" : n == 13 ? "0,-2.000" : "0,1.000") + "\n";
    WriteDesk(rows);
    const std::string before = DeskText();
    TScriptedPrompt prompt;
    TEndOfWaveForm wave3(3, nullptr);
    wave3.show();
    wave3.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wave3));
    TEndOfWavePanel* app = wave3.Panel(0);
    EXPECT_EQ(app->Field(12)->text(), "12.500");
    EXPECT_EQ(app->Field(13)->text(), "-2.000");
    QTest::mouseClick(wave3.OkButton(), Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0],
              "\"12.500\" does not fit \"Ratio 12\": it takes a number with at most 3 decimals from 0.000 to 9.999.");
    EXPECT_TRUE(wave3.isVisible());
    // The refused field holds the keyboard, so the user can type the new number at once.
    EXPECT_TRUE(app->Field(12)->hasFocus());
    EXPECT_EQ(DeskText(), before);
    // Typed without selecting anything: the result is 1.5, so the new text replaces the 12.500.
    QTest::keyClicks(app->Field(12), "1.5");
    QTest::mouseClick(wave3.OkButton(), Qt::LeftButton);
    ASSERT_EQ(prompt.messages.size(), 2u);
    // Row 13 is refused although its box is off: the range holds for the number itself, checked or
    // not.
    EXPECT_NE(prompt.messages[1].find("\"-2.000\" does not fit \"Ratio 13\""), std::string::npos) << prompt.messages[1];
    EXPECT_EQ(DeskText(), before);
    QTest::keyClicks(app->Field(13), "2");
    QTest::mouseClick(wave3.OkButton(), Qt::LeftButton);
    EXPECT_EQ(prompt.messages.size(), 2u);
    EXPECT_FALSE(wave3.isVisible());
    EXPECT_EQ(Key("FibWave3AppW1", "R12"), "1,1.500");
    EXPECT_EQ(Key("FibWave3AppW1", "R13"), "0,2.000");

    // Cancel leaves such a list as it was stored.
    WriteDesk(rows);
    TEndOfWaveForm again(3, nullptr);
    // Cancel has no number to check, so a list with values out of range can still be closed.
    again.CancelButton()->click();
    EXPECT_EQ(DeskText(), before);
}

TEST_F(ToolOptionForms, EndOfWaveDefaultsLongListAndOwnRatios) {
    TEndOfWaveForm wave3(3, nullptr);
    EXPECT_EQ(wave3.windowTitle(), "End of Wave 3  Price Projections");
    ASSERT_EQ(wave3.PanelCount(), 2);
    TEndOfWavePanel* app = wave3.Panel(0);
    for (int tag = 1; tag <= 16; ++tag) EXPECT_FALSE(app->Check(tag)->isChecked()) << tag;
    EXPECT_EQ(app->Check(5)->text(), "1.000");
    // Row 12 has no caption because its ratio is typed into a field beside it.
    EXPECT_EQ(app->Check(12)->text(), "");
    // The captions of the checked boxes, each followed by a blank. A checked row 12 would add a
    // lone blank, so the comparisons below notice it as well.
    auto checked = [](TEndOfWavePanel* p) {
        std::string s;
        for (int tag = 1; tag <= 16; ++tag)
            if (p->Check(tag)->isChecked()) s += p->Check(tag)->text().toStdString() + " ";
        return s;
    };
    // Checked first to show that "Defaults" also clears boxes and does not only set its own.
    app->Check(12)->setChecked(true);
    app->findChild<QPushButton*>("DefaultsButton")->click();
    EXPECT_EQ(checked(app), "1.000 1.618 ");
    app->findChild<QPushButton*>("LongListButton")->click();
    EXPECT_EQ(checked(app), "1.000 1.618 2.618 ");
    // A typed ratio goes to row 12 whether or not its box is checked.
    app->Field(12)->setValue(1.414);
    wave3.CancelButton()->click();
    EXPECT_FALSE(fs::exists(root_ / "QvDesk.Ini"));
    // The same form after Cancel: its controls still hold the edits, so OK can write them now.
    wave3.OkButton()->click();
    EXPECT_EQ(Key("FibWave3AppW1", "R12"), "0,1.414");
    EXPECT_EQ(Key("FibWave3AppW1", "R5"), "1,1.000");
    // Rows with fixed captions are written with their ratio even when unchecked, so every row of
    // the section is complete.
    EXPECT_EQ(Key("FibWave3AppW1", "R6"), "0,1.272");
    EXPECT_EQ(Key("FibWave3RetW2", "R16"), "0,0.000");

    // The 0.236 set: captions from 0.236, 4.236 in the first field, row 16 fixed.
    TEndOfWaveForm wave4(4, nullptr);
    TEndOfWavePanel* w13 = wave4.Panel(2);
    EXPECT_EQ(w13->Check(1)->text(), "0.236");
    EXPECT_DOUBLE_EQ(w13->Field(12)->value(), 4.236);
    EXPECT_FALSE(w13->Field(16)->isEnabled());
    // A disabled field still takes a value set from code. OK writes the fixed 0.236 all the same,
    // so row 16 does not follow the field here.
    w13->Field(16)->setValue(2.0);
    wave4.OkButton()->click();
    EXPECT_EQ(Key("FibWave4RetW1_3", "R16"), "0,0.236");
    EXPECT_EQ(Key("FibWave4RetW1_3", "R12"), "0,4.236");

    TEndOfWaveForm gartley(7, nullptr);
    // The lookup is by name and expected to fail: this dialog offers no long list.
    EXPECT_EQ(gartley.Panel(0)->findChild<QPushButton*>("LongListButton"), nullptr);
}
