// tool_options.cpp — see tool_options.h.
#include "core/tool_options.h"

#include "core/qv_desk_ini.h"

#include <algorithm>

namespace {

// Carries the settings of eight drawing-tool records between memory and named sections of the desk
// ini file. Each constructor opens its own TQvDeskIni and assigns every field from a key, with a
// default for a key that is absent; the matching Save opens another and writes the fields back
// under the same keys. The records share no state but the file, so when two records of one kind
// are saved, the later Save decides what the next constructor reads. Load and Save must agree on
// section, key spelling and value form.
constexpr const char* kDateFileSection = "DateFileOptions";
constexpr const char* kAndrewsSection = "AndrewsOptions";
constexpr const char* kBabsonSection = "BabsonOptions";
constexpr const char* kBarLabelSection = "BarLabelOptions";
constexpr const char* kParallelSection = "ParallelOptions";
constexpr const char* kRegressionSection = "RegressionOptions";
constexpr const char* kTrendSection = "TrendOptions";
constexpr const char* kCycleAccordionSection = "CycleAccordion";

// These key texts are part of the file format: changing one makes settings already saved under the
// old spelling read as missing.
constexpr const char* kLineColor = "Line Color";
constexpr const char* kLongLines = "Long Lines";
constexpr const char* kShowLabels = "ShowLabels";
constexpr const char* kCurrentSet = "CurrentSet";
constexpr const char* kExtend = "Extend";
constexpr const char* kUpperLineCnt = "UpperLineCnt";
constexpr const char* kLowerLineCnt = "LowerLineCnt";

// Colours hold red in the low byte and blue in the high one, as the header's 255 (red) and
// 16711680 (blue) show. 32768 is 128 * 256, so only the middle, green byte is set; 16711935 is 255
// * 65536 + 255, full blue and full red.
constexpr int32_t kGreen = 32768;
constexpr int32_t kFuchsia = 16711935;

// A line count read from the file, held to what the dialog allows (a
// negative one draws nothing, as 0 does).
int32_t ReadLineCount(const TQvDeskIni& ini, const char* section, const char* key, TIntRange range) {
    // The default 0 suits only ranges that contain 0, as both the Andrews and Babson ranges do.
    return ini.ReadInteger(section, key, 0, range);
}

}  // namespace

// ---- date-file lines ----

TDateFileOptions::TDateFileOptions() {
    // The defaults passed below replace the header's initializers, so a changed default has to be
    // changed in both places.
    TQvDeskIni ini;
    ShowLabels = ini.ReadBool(kDateFileSection, kShowLabels, false);
    LineColor = ini.ReadInteger(kDateFileSection, kLineColor, kFuchsia);
    LongLines = ini.ReadBool(kDateFileSection, kLongLines, true);
    DataFileName = ini.ReadString(kDateFileSection, "Datafilename", "");
}

void TDateFileOptions::Save() const {
    TQvDeskIni ini;
    ini.WriteInteger(kDateFileSection, kLineColor, LineColor);
    ini.WriteBool(kDateFileSection, kShowLabels, ShowLabels);
    ini.WriteBool(kDateFileSection, kLongLines, LongLines);
    ini.WriteString(kDateFileSection, "Datafilename", DataFileName);
}

// ---- Andrews pitchfork ----

TAndrewsOptions::TAndrewsOptions() {
    TQvDeskIni ini;
    // The rows go into the TRatioList base. Extend and LineColor are fields of that base too and
    // are read afterwards, so the values from this section's own keys are the ones that stand.
    ini.LoadRatioRows(*this, kAndrewsSection, 10);
    CurrentSet = ini.ReadShortText(kAndrewsSection, kCurrentSet, "");
    // Must stay paired with WriteYesNo in Save: a switch written as an ini Boolean would be stored
    // as "1", which is not "Yes" and would load as off.
    AutoSchiff = ini.ReadYesNo(kAndrewsSection, "AutoSchiff");
    LowerLineCount = ReadLineCount(ini, kAndrewsSection, kLowerLineCnt, kAndrewsLineCounts);
    UpperLineCount = ReadLineCount(ini, kAndrewsSection, kUpperLineCnt, kAndrewsLineCounts);
    Extend = ini.ReadBool(kAndrewsSection, kExtend, false);
    LineColor = ini.ReadInteger(kAndrewsSection, kLineColor, kFuchsia);
}

void TAndrewsOptions::Save() const {
    TQvDeskIni ini;
    // Save is const, so ShortText31 affects only the text written; CurrentSet in memory stays as
    // it is.
    ini.WriteString(kAndrewsSection, kCurrentSet, ShortText31(CurrentSet));
    // No range is passed when writing; the limits apply on the next load. A count of 12 set in
    // memory goes to WriteInteger as 12 and meets the 0 to 9 range only when a new record is made.
    ini.WriteInteger(kAndrewsSection, kUpperLineCnt, UpperLineCount);
    ini.WriteInteger(kAndrewsSection, kLowerLineCnt, LowerLineCount);
    ini.WriteYesNo(kAndrewsSection, "AutoSchiff", AutoSchiff);
    ini.WriteBool(kAndrewsSection, kExtend, Extend);
    ini.WriteInteger(kAndrewsSection, kLineColor, LineColor);
}

// ---- Babson lines ----

TBabsonOptions::TBabsonOptions() {
    TQvDeskIni ini;
    ini.LoadRatioRows(*this, kBabsonSection, 10);
    CurrentSet = ini.ReadShortText(kBabsonSection, kCurrentSet, "");
    FibDivisions = ini.ReadYesNo(kBabsonSection, "FibDivisions");
    // Loaded although no control edits it, so that Save writes back the loaded count instead of
    // resetting it to 0.
    DivisionLineCount = ReadLineCount(ini, kBabsonSection, "DivisionLineCnt", kBabsonLineCounts);
    LowerLineCount = ReadLineCount(ini, kBabsonSection, kLowerLineCnt, kBabsonLineCounts);
    UpperLineCount = ReadLineCount(ini, kBabsonSection, kUpperLineCnt, kBabsonLineCounts);
    Extend = ini.ReadBool(kBabsonSection, kExtend, false);
    // Babson lines fall back to green, where the pitchfork falls back to fuchsia.
    LineColor = ini.ReadInteger(kBabsonSection, kLineColor, kGreen);
}

void TBabsonOptions::Save() const {
    TQvDeskIni ini;
    ini.WriteString(kBabsonSection, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteInteger(kBabsonSection, kUpperLineCnt, UpperLineCount);
    ini.WriteInteger(kBabsonSection, kLowerLineCnt, LowerLineCount);
    ini.WriteInteger(kBabsonSection, "DivisionLineCnt", DivisionLineCount);
    ini.WriteYesNo(kBabsonSection, "FibDivisions", FibDivisions);
    ini.WriteBool(kBabsonSection, kExtend, Extend);
    ini.WriteInteger(kBabsonSection, kLineColor, LineColor);
}

// ---- bar labels ----

TBarLabelOptions::TBarLabelOptions() {
    TQvDeskIni ini;
    Date = ini.ReadYesNo(kBarLabelSection, "Date");
    Price = ini.ReadYesNo(kBarLabelSection, "Price");
    PriceChange = ini.ReadYesNo(kBarLabelSection, "PriceChange");
    PercentChange = ini.ReadYesNo(kBarLabelSection, "PercentChange");
    DeltaTD = ini.ReadYesNo(kBarLabelSection, "DeltaTD");
    DeltaCD = ini.ReadYesNo(kBarLabelSection, "DeltaCD");
    ShowClose = ini.ReadYesNo(kBarLabelSection, "ShowClose");
    ROC = ini.ReadYesNo(kBarLabelSection, "ROC");
    SwingRatios = ini.ReadYesNo(kBarLabelSection, "SwingRatios");
}

void TBarLabelOptions::Save() const {
    TQvDeskIni ini;
    // Keys are found by name, so the order here need not match the constructor's, but each key
    // text must.
    ini.WriteYesNo(kBarLabelSection, "Date", Date);
    ini.WriteYesNo(kBarLabelSection, "Price", Price);
    ini.WriteYesNo(kBarLabelSection, "PriceChange", PriceChange);
    ini.WriteYesNo(kBarLabelSection, "PercentChange", PercentChange);
    ini.WriteYesNo(kBarLabelSection, "ROC", ROC);
    ini.WriteYesNo(kBarLabelSection, "DeltaTD", DeltaTD);
    ini.WriteYesNo(kBarLabelSection, "DeltaCD", DeltaCD);
    ini.WriteYesNo(kBarLabelSection, "ShowClose", ShowClose);
    ini.WriteYesNo(kBarLabelSection, "SwingRatios", SwingRatios);
}

// ---- parallel lines ----

TParallelOptions::TParallelOptions() {
    // The field serves as its own default: its header initializer has already run when the
    // constructor body starts, so a missing key leaves it blue.
    LineColor = TQvDeskIni().ReadInteger(kParallelSection, kLineColor, LineColor);
}

void TParallelOptions::Save() const { TQvDeskIni().WriteInteger(kParallelSection, kLineColor, LineColor); }

// ---- regression channels ----

TRegressionOptions::TRegressionOptions() {
    TQvDeskIni ini;
    ShowTrendLine = ini.ReadBool(kRegressionSection, "ShowTrendLine", true);
    ShowSDBands = ini.ReadBool(kRegressionSection, "ShowSDBands", true);
    // The cast keeps the low 8 bits of the stored integer: 257 loads as 1, and a later Save then
    // writes 1.
    PriceType = static_cast<uint8_t>(ini.ReadInteger(kRegressionSection, "PriceType", 1));
    AutoUpdate = ini.ReadBool(kRegressionSection, "AutoUpdate", false);
    UpperSDs = ini.ReadFloat(kRegressionSection, "UpperSDs", 1.0f);
    LowerSDs = ini.ReadFloat(kRegressionSection, "LowerSDs", 1.0f);
    // Unlike the literals above, this default comes from the header's initializer, so teal is set
    // in one place only.
    LineColor = ini.ReadInteger(kRegressionSection, kLineColor, LineColor);
}

void TRegressionOptions::Save() const {
    TQvDeskIni ini;
    ini.WriteBool(kRegressionSection, "ShowTrendLine", ShowTrendLine);
    ini.WriteBool(kRegressionSection, "ShowSDBands", ShowSDBands);
    ini.WriteInteger(kRegressionSection, "PriceType", PriceType);
    ini.WriteBool(kRegressionSection, "AutoUpdate", AutoUpdate);
    ini.WriteFloat(kRegressionSection, "UpperSDs", UpperSDs);
    ini.WriteFloat(kRegressionSection, "LowerSDs", LowerSDs);
    ini.WriteInteger(kRegressionSection, kLineColor, LineColor);
}

// ---- trend lines ----

TTrendOptions::TTrendOptions() {
    TQvDeskIni ini;
    Extension = ini.ReadString(kTrendSection, "Extension", "None");
    LineColor = ini.ReadInteger(kTrendSection, kLineColor, LineColor);
}

void TTrendOptions::Save() const {
    TQvDeskIni ini;
    ini.WriteString(kTrendSection, "Extension", Extension);
    ini.WriteInteger(kTrendSection, kLineColor, LineColor);
}

// ---- cycle accordion ----

TCycleAccordionOptions::TCycleAccordionOptions() {
    TQvDeskIni ini;
    // Read directly and not through ReadLineCount, whose default of 0 lies below this range's
    // minimum of 1; the default here is 4.
    LineCount = ini.ReadInteger(kCycleAccordionSection, "LineCount", 4, kCycleAccordionLineCounts);
    ToEndOfScreen = ini.ReadBool(kCycleAccordionSection, "ToEndOfScreen", false);
    ShowLabels = ini.ReadBool(kCycleAccordionSection, kShowLabels, false);
    // This section spells the key "Linecolor", without the space in kLineColor. Using the shared
    // constant here would miss colours already saved.
    LineColor = ini.ReadInteger(kCycleAccordionSection, "Linecolor", LineColor);
    LongLines = ini.ReadBool(kCycleAccordionSection, kLongLines, true);
}

void TCycleAccordionOptions::Save() const {
    TQvDeskIni ini;
    ini.WriteInteger(kCycleAccordionSection, "LineCount", LineCount);
    ini.WriteBool(kCycleAccordionSection, "ToEndOfScreen", ToEndOfScreen);
    ini.WriteBool(kCycleAccordionSection, kShowLabels, ShowLabels);
    // Has to keep the constructor's "Linecolor" spelling, or the saved colour would not be found
    // on the next load.
    ini.WriteInteger(kCycleAccordionSection, "Linecolor", LineColor);
    ini.WriteBool(kCycleAccordionSection, kLongLines, LongLines);
}
