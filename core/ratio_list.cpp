// ratio_list.cpp — see ratio_list.h.
#include "core/ratio_list.h"

#include "core/qv_desk_ini.h"
#include "core/text_utils.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Section names of the sets with a fixed section.
constexpr const char* kGannSection = "GannOptions";
constexpr const char* kSquareSection = "PTSquareOptions";
constexpr const char* kPricePctSection = "PricePctRatios";
constexpr const char* kRetAngleSection = "RetAngleRatios";
constexpr const char* kCT2Section = "CT2Ratios";

// Windows colour integers (blue * 65536 + green * 256 + red).
constexpr int32_t kGreen = 32768;
// The formula gives 255 * 65536 + 0 * 256 + 255 = 16711935, full blue and full red.
constexpr int32_t kFuchsia = 16711935;
// All three parts are 128: 8388608 + 32768 + 128 = 8421504.
constexpr int32_t kGrey = 8421504;

// Keys shared by several sets.
constexpr const char* kShowLabels = "ShowLabels";
constexpr const char* kUseInternal = "UseInternal";
constexpr const char* kUseLongLines = "UseLongLines";
constexpr const char* kCurrentSet = "CurrentSet";
constexpr const char* kLineColor = "Line Color";
constexpr const char* kSnap = "Snap";
// Two sections use this key with different words: Gann options know "UseTics" and "Draw", the
// square knows "PricePerBar", kDefineByPriceTimeValue and "Draw".
constexpr const char* kDefine1x1 = "Define1x1";

// Defaults are kept as row texts rather than numbers, so plain ratio sets and the Gann pairs reach
// LoadRatioRows in the same form. The order of the values is the order of the rows.
std::vector<std::string> RatioTexts(std::initializer_list<float> values) {
    std::vector<std::string> out;
    for (float v : values) out.push_back(FormatRatioEntry(false, v));
    return out;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It holds 11 texts while CreateProjection asks for 16 rows; the rows beyond the list
// are left to LoadRatioRows.
const std::vector<std::string>& ProjectionDefaults() {
    static const auto kTexts = RatioTexts({0.382f, 0.5f, 0.618f, 0.786f, 1, 1.272f, 1.618f, 2, 2.618f, 3, 4.236f});
    return kTexts;
}

const std::vector<std::string>& Projection236Defaults() {
    static const auto kTexts =
        RatioTexts({0.236f, 0.382f, 0.5f, 0.618f, 0.786f, 1, 1.272f, 1.618f, 2, 2.618f, 3, 4.236f});
    return kTexts;
}

// Each text is the enabled flag, a comma and the pair, so all of these rows start switched off.
// There are 18 texts, one for each row CreateGannOptions asks for. The "1x0" fillers have B = 0,
// which TGannRatio::ReadText turns into ratio 1.
const std::vector<std::string>& GannDefaults() {
    static const std::vector<std::string> kTexts = {
        "0,4x1", "0,3x1", "0,2x1", "0,3x2", "0,1x1", "0,2x3", "0,1x2", "0,1x3", "0,1x4",
        "0,1x0", "0,1x0", "0,1x0", "0,1x0", "0,1x0", "0,1x0", "0,1x0", "0,1x0", "0,1x0",
    };
    return kTexts;
}

// These are percentages, not fractions like the other plain sets: 17.5 stands for 17.5 %, not
// 0.175.
const std::vector<std::string>& PricePctDefaults() {
    static const auto kTexts = RatioTexts({17.5f, 25, 35, 50, 75, 100});
    return kTexts;
}

const std::vector<std::string>& RetAngleDefaults() {
    static const auto kTexts = RatioTexts({0.125f, 0.25f, 0.375f, 0.382f, 0.5f, 0.618f, 0.625f, 0.75f, 0.875f});
    return kTexts;
}

// A number of a row text as a single-precision value; a value outside the
// float range is as unusable as one that is not a number.
float ToSingle(std::string_view text) {
    const double v = StrToFloatAnySep(text);
    // The check has to come before the cast, because converting a double beyond the float range is
    // undefined behaviour. A double of 1e39, for example, is above the limit of about 3.4e38 and
    // raises instead.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return static_cast<float>(v);
}

// The size test is needed because substr throws std::out_of_range when the start lies past the
// end; a short text gives an empty view instead. Anything after 10 characters is dropped without
// notice, so "0.61803398875" is read as "0.61803398". The result points into the caller's text and
// must not outlive it.
std::string_view ValuePart(std::string_view text, size_t from) {
    if (text.size() <= from) return {};
    return text.substr(from, 10);
}

// Rows, section switches and colour of the three automatic Fib-time sets.
TRatioList CreateFibTimeAuto(const char* section) {
    TRatioList list;
    TQvDeskIni ini;
    ini.LoadRatioRows(list, section, 5);
    // The first word given to ReadSwitch is the default for a missing key, the second is the word
    // that turns the switch on. With "True" for both, labels are shown unless the file says
    // otherwise.
    list.ShowLabels = ini.ReadSwitch(section, kShowLabels, "True", "True");
    list.LineColor = ini.ReadInteger(section, kLineColor, 0);
    return list;
}

// Shared by both projection loaders, which differ only in their default rows. SectionName is not
// filled in, so the caller has to name the section again when saving.
TRatioList CreateProjection(const std::string& section, const std::vector<std::string>& defaults) {
    TRatioList list;
    TQvDeskIni ini;
    ini.LoadRatioRows(list, section, 16, defaults);
    list.UsePercent = ini.ReadSwitch(section, "Option", "Range", "Percent");
    list.UseCloses = ini.ReadSwitch(section, "Prices", "HiLo", "Close");
    list.CurrentSet = ini.ReadShortText(section, kCurrentSet, "");
    // The three Show switches go through ReadBool here because SaveProjectionSettings writes them
    // with WriteBool. A loader and its saver must keep to the same form for a key; the internal
    // and long-line sets store ShowLabels as a word instead.
    list.ShowLabels = ini.ReadBool(section, kShowLabels, true);
    list.ShowReferenceLines = ini.ReadBool(section, "ShowReferenceLines", true);
    list.ShowAllProjections = ini.ReadBool(section, "ShowAllProjections", true);
    return list;
}

// Gives the words that the loaders' ReadSwitch calls look for, so the spelling must stay in step
// with them.
const char* TrueFalse(bool on) { return on ? "True" : "False"; }

}  // namespace

// ---- rows ----

TRatio::TRatio(std::string key, int32_t color, int32_t width)
    : Key(ShortText31(key)), Width(width), Color(color) {}

void TRatio::ReadText(std::string_view text) {
    // The conversion runs before any field is assigned, so a throw leaves both Ratio and Enabled
    // as they were. For "1,0.618" the value part starts at position 2 and gives 0.618; the
    // character at position 1 is skipped without being checked.
    const float ratio = ToSingle(ValuePart(text, 2));
    Ratio = ratio;
    Enabled = !text.empty() && text[0] == '1';
}

void TGannRatio::ReadText(std::string_view text) {
    Enabled = !text.empty() && text[0] == '1';
    // Set first so that every early return and the catch below leave a usable ratio.
    Ratio = 1;
    const size_t comma = text.find(',');
    const size_t x = text.find('x');
    // Besides a missing separator this rejects an "x" before the comma, where the unsigned length
    // x - comma - 1 would wrap round to a huge number. Only a lower-case "x" is recognised.
    if (comma == std::string_view::npos || x == std::string_view::npos || x < comma) return;
    try {
        // For "1,1x2" the comma is at 1 and the "x" at 3, so A is the one character at position 2,
        // B starts at position 4, and the ratio is 1 / 2 = 0.5.
        const double a = StrToFloatAnySep(text.substr(comma + 1, x - comma - 1));
        const double b = StrToFloatAnySep(ValuePart(text, x + 1));
        if (b == 0) return;
        const double r = a / b;
        // A quotient can leave the float range even when A and B are both readable, for instance
        // with a tiny B; the ratio then stays 1 and the undefined cast is avoided.
        if (std::isfinite(r) && std::fabs(r) <= std::numeric_limits<float>::max()) Ratio = static_cast<float>(r);
    } catch (const EConvertError&) {
        // an unreadable pair draws the 1x1 line
    }
}

// ---- the keyed list ----

TRatio& TRatioList::Row(int index) {
    // The negative case is tested before the cast to size_t, which would turn -1 into a very large
    // position.
    if (index < 0 || index >= Count()) throw std::out_of_range("ratio row " + std::to_string(index));
    return *rows_[static_cast<size_t>(index)];
}

const TRatio& TRatioList::Row(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("ratio row " + std::to_string(index));
    return *rows_[static_cast<size_t>(index)];
}

// A linear search from the front: Add does not refuse duplicate keys, and the first matching row
// wins.
int TRatioList::IndexOf(std::string_view key) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(rows_[static_cast<size_t>(i)]->Key, key)) return i;
    return -1;
}

// Returns null when no row has the key. The list keeps ownership; since rows are held by pointer,
// the result stays valid while more rows are added, but not after Clear or the end of the list.
TRatio* TRatioList::Find(std::string_view key) {
    const int i = IndexOf(key);
    return i < 0 ? nullptr : rows_[static_cast<size_t>(i)].get();
}

const TRatio* TRatioList::Find(std::string_view key) const {
    const int i = IndexOf(key);
    return i < 0 ? nullptr : rows_[static_cast<size_t>(i)].get();
}

void TRatioList::Add(std::unique_ptr<TRatio> row) {
    // A null row is dropped, which lets Row and IndexOf dereference every entry without a test.
    if (row) rows_.push_back(std::move(row));
}

// ---- loaders ----

TRatioList TRatioList::CreateFromSection(const std::string& section, int rows) {
    TRatioList list;
    // The temporary settings object lasts until the end of this statement, so it is gone before
    // the list is returned.
    TQvDeskIni().LoadRatioRows(list, section, rows);
    return list;
}

TRatioList TRatioList::CreateFibTimeAutoHHLL() { return CreateFibTimeAuto("FibTimeAutoHHLLRatios"); }
TRatioList TRatioList::CreateFibTimeAutoRET() { return CreateFibTimeAuto("FibTimeAutoRETRatios"); }
TRatioList TRatioList::CreateFibTimeAutoAPP() { return CreateFibTimeAuto("FibTimeAutoAPPRatios"); }

TRatioList TRatioList::CreateInternalSet(const std::string& section) {
    TRatioList list;
    TQvDeskIni ini;
    // SaveInternalSet writes back to this name and throws when it is empty.
    list.SectionName = section;
    ini.LoadRatioRows(list, section, 18);
    list.UseInternal = ini.ReadSwitch(section, kUseInternal, "False", "True");
    list.UseLongLines = ini.ReadSwitch(section, kUseLongLines, "False", "True");
    list.CurrentSet = ini.ReadShortText(section, kCurrentSet, "");
    list.ShowLabels = ini.ReadSwitch(section, kShowLabels, "True", "True");
    list.LineColor = ini.ReadInteger(section, kLineColor, 0);
    return list;
}

// UseInternal is not read and stays false. Save such a set with SaveLongLineSet, which leaves that
// key alone; SaveInternalSet would write "False" over the stored value.
TRatioList TRatioList::CreateLongLineSet(const std::string& section) {
    TRatioList list;
    TQvDeskIni ini;
    list.SectionName = section;
    ini.LoadRatioRows(list, section, 18);
    list.UseLongLines = ini.ReadSwitch(section, kUseLongLines, "False", "True");
    list.CurrentSet = ini.ReadShortText(section, kCurrentSet, "");
    list.ShowLabels = ini.ReadSwitch(section, kShowLabels, "True", "True");
    list.LineColor = ini.ReadInteger(section, kLineColor, 0);
    return list;
}

// The section is fixed and SectionName stays empty, so SaveInternalSet and SaveLongLineSet throw
// for this set. LineColor is not read and stays 0.
TRatioList TRatioList::CreateCT2() {
    TRatioList list;
    TQvDeskIni ini;
    ini.LoadRatioRows(list, kCT2Section, 18);
    list.UseInternal = ini.ReadSwitch(kCT2Section, kUseInternal, "False", "True");
    list.UseLongLines = ini.ReadSwitch(kCT2Section, kUseLongLines, "False", "True");
    list.CurrentSet = ini.ReadShortText(kCT2Section, kCurrentSet, "");
    list.ShowLabels = ini.ReadSwitch(kCT2Section, kShowLabels, "True", "True");
    return list;
}

TRatioList TRatioList::CreateProjectionSet(const std::string& section) {
    return CreateProjection(section, ProjectionDefaults());
}

TRatioList TRatioList::CreateProjectionSet236(const std::string& section) {
    return CreateProjection(section, Projection236Defaults());
}

TRatioList TRatioList::CreateGannOptions() {
    TRatioList list;
    TQvDeskIni ini;
    // The flag goes with the pair texts: a plain TRatio would try to read "4x1" as one number and
    // fail.
    ini.LoadRatioRows(list, kGannSection, 18, GannDefaults(), /*gann=*/true);
    list.DrawUp = ini.ReadSwitch(kGannSection, "DrawDir", "Up", "Up");
    list.UseTics = ini.ReadSwitch(kGannSection, kDefine1x1, "Draw", "UseTics");
    list.Extend = ini.ReadBool(kGannSection, "Extend", false);
    list.TicsPerBar = ini.ReadInteger(kGannSection, "TicsPerBar", 10);
    list.CurrentSet = ini.ReadShortText(kGannSection, kCurrentSet, "");
    return list;
}

// Loads options only; no rows are added, so Count() is 0 for this set.
TRatioList TRatioList::CreateSquareOptions() {
    TRatioList list;
    TQvDeskIni ini;
    // Read as text rather than as a switch because one key chooses between three ways and fills
    // two flags.
    const std::string define = ini.ReadString(kSquareSection, kDefine1x1, "Draw");
    list.ShowLabels = ini.ReadBool(kSquareSection, kShowLabels, true);
    // The comparisons are exact, including case. At most one flag becomes true, and any other word
    // leaves both false, which SaveSquareOptions writes as "Draw".
    list.DefineByPriceTime = define == kDefineByPriceTimeValue;
    list.DefineByPricePerBar = define == "PricePerBar";
    list.Price = ini.ReadInteger(kSquareSection, "Price", 100, kSquareSizeRange);
    list.Time = ini.ReadInteger(kSquareSection, "Time", 100, kSquareSizeRange);
    // The same field holds Define1x1 in the Gann set, so UseTics has to be read in the light of
    // the set it belongs to.
    list.UseTics = ini.ReadSwitch(kSquareSection, "Units", "Whole", "Tics");
    list.PricePerTick = ini.ReadInteger(kSquareSection, "PricePerTick", 1, kSquareSizeRange);
    list.DirectionUp = ini.ReadSwitch(kSquareSection, "DrawDirection", "Up", "Up");
    list.Reflect = ini.ReadBool(kSquareSection, "Reflect", false);
    list.Snap = ini.ReadBool(kSquareSection, kSnap, false);
    list.Repeat = ini.ReadBool(kSquareSection, "Repeat", false);
    list.BoxOnly = ini.ReadBool(kSquareSection, "BoxOnly", false);
    list.DrawBorder = ini.ReadBool(kSquareSection, "DrawBorder", true);
    list.BoxColor = ini.ReadInteger(kSquareSection, "BoxColor", kGrey);
    list.CurrentSet = ini.ReadShortText(kSquareSection, kCurrentSet, "");
    return list;
}

TRatioList TRatioList::CreatePricePctRatios() {
    TRatioList list;
    TQvDeskIni ini;
    ini.LoadRatioRows(list, kPricePctSection, 12, PricePctDefaults());
    list.LineColor = ini.ReadInteger(kPricePctSection, kLineColor, kFuchsia);
    return list;
}

TRatioList TRatioList::CreateRetAngleRatios() {
    TRatioList list;
    TQvDeskIni ini;
    ini.LoadRatioRows(list, kRetAngleSection, 12, RetAngleDefaults());
    list.CurrentSet = ini.ReadShortText(kRetAngleSection, kCurrentSet, "");
    list.LineColor = ini.ReadInteger(kRetAngleSection, kLineColor, kGreen);
    // This key and "Automatic" are stored as integers: any value but 0 means on, and
    // SaveRetAngleRatios writes 1 or 0.
    list.UseCloses = ini.ReadInteger(kRetAngleSection, "Use Closes", 0) != 0;
    list.Automatic = ini.ReadInteger(kRetAngleSection, "Automatic", 0) != 0;
    list.Snap = ini.ReadBool(kRetAngleSection, kSnap, false);
    return list;
}

// ---- savers ----

void TRatioList::SaveProjectionSettings(const std::string& section) const {
    TQvDeskIni ini;
    ini.WriteString(section, "Option", UsePercent ? "Percent" : "Range");
    ini.WriteString(section, "Prices", UseCloses ? "Close" : "HiLo");
    // CurrentSet is a public field that can be given any length, so the limit of 31 characters is
    // applied again on the way out.
    ini.WriteString(section, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteBool(section, kShowLabels, ShowLabels);
    ini.WriteBool(section, "ShowReferenceLines", ShowReferenceLines);
    ini.WriteBool(section, "ShowAllProjections", ShowAllProjections);
}

void TRatioList::SaveProjectionSettingsAs(const std::string& section) const { SaveProjectionSettings(section); }
void TRatioList::SaveAutoFibPriceApp() const { SaveProjectionSettings("AUTOFibPriceAppRatios"); }
void TRatioList::SaveAutoFibPriceRet() const { SaveProjectionSettings("AUTOFibPriceRetRatios"); }
void TRatioList::SaveFibPriceExp() const { SaveProjectionSettings("FibPriceExpRatios"); }

void TRatioList::SaveWithRows(const std::string& section) const {
    // The settings are written first through an object of their own, which is gone before the next
    // line makes another for the rows.
    SaveProjectionSettings(section);
    TQvDeskIni().SaveRatioRows(*this, section);
}

void TRatioList::SaveInternalSet() const {
    // Checked before the settings object is made, so a set without a section touches nothing.
    if (SectionName.empty()) throw std::logic_error("ratio set without a section saved as an internal set");
    TQvDeskIni ini;
    ini.SaveRatioRows(*this, SectionName);
    ini.WriteString(SectionName, kUseInternal, TrueFalse(UseInternal));
    ini.WriteString(SectionName, kUseLongLines, TrueFalse(UseLongLines));
    ini.WriteString(SectionName, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteString(SectionName, kShowLabels, TrueFalse(ShowLabels));
    ini.WriteInteger(SectionName, kLineColor, LineColor);
}

void TRatioList::SaveLongLineSet() const {
    if (SectionName.empty()) throw std::logic_error("ratio set without a section saved as a long-line set");
    TQvDeskIni ini;
    ini.SaveRatioRows(*this, SectionName);
    ini.WriteString(SectionName, kUseLongLines, TrueFalse(UseLongLines));
    ini.WriteString(SectionName, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteString(SectionName, kShowLabels, TrueFalse(ShowLabels));
    ini.WriteInteger(SectionName, kLineColor, LineColor);
}

// The row texts are not written here, so changes to the A x B pairs are not kept by this call.
void TRatioList::SaveGannOptions() const {
    TQvDeskIni ini;
    // The loader tests only for "Up"; "Down" counts as off simply because it is a different word.
    ini.WriteString(kGannSection, "DrawDir", DrawUp ? "Up" : "Down");
    ini.WriteString(kGannSection, kDefine1x1, UseTics ? "UseTics" : "Draw");
    ini.WriteBool(kGannSection, "Extend", Extend);
    ini.WriteInteger(kGannSection, "TicsPerBar", TicsPerBar);
    ini.WriteString(kGannSection, kCurrentSet, ShortText31(CurrentSet));
}

void TRatioList::SaveSquareOptions() const {
    TQvDeskIni ini;
    ini.WriteBool(kSquareSection, kShowLabels, ShowLabels);
    // Should a caller set both flags, price per bar wins and the other choice is lost at the next
    // load.
    ini.WriteString(kSquareSection, kDefine1x1,
                    DefineByPricePerBar ? "PricePerBar" : (DefineByPriceTime ? kDefineByPriceTimeValue : "Draw"));
    ini.WriteString(kSquareSection, "DrawDirection", DirectionUp ? "Up" : "Down");
    // Price, Time and PricePerTick are passed on as they stand; kSquareSizeRange is applied by
    // CreateSquareOptions when they are read.
    ini.WriteInteger(kSquareSection, "Price", Price);
    ini.WriteInteger(kSquareSection, "Time", Time);
    ini.WriteString(kSquareSection, "Units", UseTics ? "Tics" : "Whole");
    ini.WriteString(kSquareSection, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteBool(kSquareSection, "Reflect", Reflect);
    ini.WriteBool(kSquareSection, "Repeat", Repeat);
    ini.WriteBool(kSquareSection, "DrawBorder", DrawBorder);
    ini.WriteBool(kSquareSection, "BoxOnly", BoxOnly);
    ini.WriteInteger(kSquareSection, "PricePerTick", PricePerTick);
    ini.WriteBool(kSquareSection, kSnap, Snap);
    ini.WriteInteger(kSquareSection, "BoxColor", BoxColor);
}

// Uses the same section and colour key as CreatePricePctRatios; the two must change together.
void TRatioList::SavePricePctRatios() const {
    TQvDeskIni ini;
    ini.SaveRatioRows(*this, kPricePctSection);
    ini.WriteInteger(kPricePctSection, kLineColor, LineColor);
}

void TRatioList::SaveRetAngleRatios() const {
    TQvDeskIni ini;
    ini.SaveRatioRows(*this, kRetAngleSection);
    ini.WriteInteger(kRetAngleSection, kLineColor, LineColor);
    ini.WriteInteger(kRetAngleSection, "Use Closes", UseCloses ? 1 : 0);
    ini.WriteInteger(kRetAngleSection, "Automatic", Automatic ? 1 : 0);
    ini.WriteString(kRetAngleSection, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteBool(kRetAngleSection, kSnap, Snap);
}
