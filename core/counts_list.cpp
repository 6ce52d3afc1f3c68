// counts_list.cpp — see counts_list.h.
#include "core/counts_list.h"

#include "core/qv_desk_ini.h"
#include "core/text_utils.h"

#include <charconv>
#include <stdexcept>

namespace {

// Reads and writes three lists of counts, each kept in its own section of the desk settings, and
// turns the text of a count entry into a switch and a number. The two day lists share one loader
// and one saver that take the section as a parameter, while the price list has its own pair
// because its options differ. Loader and saver must agree on section, key names and value texts,
// or a saved option comes back as its default. Parsing goes from ReadText through ReadCountEntry
// to CountOfText, and only ReadText turns a failure into an exception.
constexpr const char* kTimeSection = "CDTimeCounts";
constexpr const char* kTradingDaySection = "TDTimeCounts";
constexpr const char* kPriceSection = "PriceCounts";

// Blue sits in the high byte of these colours and green in the middle one: 16711680 is 255 * 65536
// and 32768 is 128 * 256.
constexpr int32_t kGreen = 32768;
constexpr int32_t kBlue = 16711680;

constexpr const char* kRepeatEnabled = "RepeatEnabled";
constexpr const char* kUseLongLines = "UseLongLines";
constexpr const char* kCurrentSet = "CurrentSet";
constexpr const char* kShowLabels = "ShowLabels";
constexpr const char* kLineColor = "Line Color";

const std::vector<int32_t>& TimeDefaults() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<int32_t> kCounts = {13,  21,  30,  34,  52,  55,  60,   72,   89,   144,
                                                 183, 233, 365, 377, 610, 987, 1597, 2584, 4181, 6765};
    return kCounts;
}

const std::vector<int32_t>& PriceDefaults() {
    // Not in ascending order: the values climb to 1597 and start again at 15, so a search must not
    // assume a sorted list.
    static const std::vector<int32_t> kCounts = {13, 21, 34, 55, 89,  144, 377, 610, 987, 1597,
                                                 15, 24, 45, 60, 90, 120, 150, 180, 225, 360};
    return kCounts;
}

const char* TrueFalse(bool on) { return on ? "True" : "False"; }

// The calendar-day and trading-day sets differ only in section and colour.
TCountsList CreateDayCounts(const char* section, int32_t color) {
    TCountsList list;
    TQvDeskIni ini;
    ini.LoadCountRows(list, section);
    list.RepeatEnabled = ini.ReadSwitch(section, kRepeatEnabled, "False", "True");
    list.UseLongLines = ini.ReadSwitch(section, kUseLongLines, "False", "True");
    list.CurrentSet = ini.ReadShortText(section, kCurrentSet, "");
    list.ShowLabels = ini.ReadSwitch(section, kShowLabels, "True", "True");
    // The colour passed in is only the fallback for a section that holds no line colour yet.
    list.LineColor = ini.ReadInteger(section, kLineColor, color);
    return list;
}

void SaveDayCounts(const TCountsList& list, const char* section) {
    TQvDeskIni ini;
    ini.SaveCountRows(list, section);
    ini.WriteString(section, kRepeatEnabled, TrueFalse(list.RepeatEnabled));
    ini.WriteString(section, kUseLongLines, TrueFalse(list.UseLongLines));
    ini.WriteString(section, kCurrentSet, ShortText31(list.CurrentSet));
    ini.WriteString(section, kShowLabels, TrueFalse(list.ShowLabels));
    ini.WriteInteger(section, kLineColor, list.LineColor);
}

}  // namespace

// Count and Enabled are not set from the arguments; ReadText fills them from an entry's text.
TCount::TCount(std::string key, int32_t color, int32_t width)
    : Key(ShortText31(key)), Width(width), Color(color) {}

std::optional<int32_t> CountOfText(std::string_view value) {
    // The length is checked before trimming, so surrounding blanks count towards the limit.
    if (value.size() > kCountTextLength) return std::nullopt;
    const std::string trimmed = Trim(value);
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over by hand. A
    // lone "+" then leaves nothing to parse and fails.
    if (first != last && *first == '+') ++first;
    int32_t count = 0;
    auto [p, ec] = std::from_chars(first, last, count);
    // Requiring p to reach the end rejects trailing characters: "12a" stops at the letter and
    // gives no count. A number too large for 32 bits is reported through ec.
    if (trimmed.empty() || ec != std::errc() || p != last) return std::nullopt;
    return count;
}

std::optional<TCountEntry> ReadCountEntry(std::string_view text) {
    // The first character is the switch, the second is skipped without being looked at, and the
    // value starts at the third. "1 34" gives an enabled count of 34. Text of two characters or
    // fewer yields an empty value and so no entry.
    const std::string_view value = text.size() > 2 ? text.substr(2, kCountTextLength) : std::string_view();
    const std::optional<int32_t> count = CountOfText(value);
    if (!count) return std::nullopt;
    // Reading text[0] needs no check of its own, since a count exists only when the text had more
    // than two characters. Any first character other than '1' means disabled.
    return TCountEntry{text[0] == '1', *count};
}

const std::vector<int32_t>& CountDefaultsOf(std::string_view section) {
    // An unknown section gets this shared empty list, so callers always receive a valid reference.
    static const std::vector<int32_t> kNone;
    if (SameText(section, kTimeSection) || SameText(section, kTradingDaySection)) return TimeDefaults();
    if (SameText(section, kPriceSection)) return PriceDefaults();
    return kNone;
}

void TCount::ReadText(std::string_view text) {
    const std::optional<TCountEntry> entry = ReadCountEntry(text);
    if (!entry) {
        // The value is cut out again just for the message, which quotes the number part without
        // the switch character.
        const std::string_view value = text.size() > 2 ? text.substr(2, kCountTextLength) : std::string_view();
        throw EConvertError("'" + Trim(value) + "' is not a valid integer value");
    }
    // Both fields are assigned only after the parse succeeded, so a row keeps its old values when
    // the exception is thrown.
    Count = entry->count;
    Enabled = entry->enabled;
}

TCount& TCountsList::Row(int index) {
    // The range is checked while the index is still signed; cast first, -1 would become a huge
    // position.
    if (index < 0 || index >= Count()) throw std::out_of_range("count row " + std::to_string(index));
    return *rows_[static_cast<size_t>(index)];
}

const TCount& TCountsList::Row(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("count row " + std::to_string(index));
    return *rows_[static_cast<size_t>(index)];
}

int TCountsList::IndexOf(std::string_view key) const {
    // With duplicate keys the first row wins, and both Find overloads inherit that.
    for (int i = 0; i < Count(); ++i)
        if (SameText(rows_[static_cast<size_t>(i)]->Key, key)) return i;
    return -1;
}

TCount* TCountsList::Find(std::string_view key) {
    const int i = IndexOf(key);
    // The list keeps ownership of the row. Rows are allocated singly, so the pointer survives
    // later calls of Add that grow the vector.
    return i < 0 ? nullptr : rows_[static_cast<size_t>(i)].get();
}

const TCount* TCountsList::Find(std::string_view key) const {
    const int i = IndexOf(key);
    return i < 0 ? nullptr : rows_[static_cast<size_t>(i)].get();
}

void TCountsList::Add(std::unique_ptr<TCount> row) {
    // A null row is dropped, because Row and IndexOf dereference the entries without checking
    // them.
    if (row) rows_.push_back(std::move(row));
}

TCountsList TCountsList::CreateTimeCounts() { return CreateDayCounts(kTimeSection, kGreen); }
TCountsList TCountsList::CreateTradingDayCounts() { return CreateDayCounts(kTradingDaySection, kBlue); }

// Separate from the day loader because this section stores a unit and a zero start, and has no
// long lines switch.
TCountsList TCountsList::CreatePriceCounts() {
    TCountsList list;
    TQvDeskIni ini;
    ini.LoadCountRows(list, kPriceSection);
    list.RepeatEnabled = ini.ReadSwitch(kPriceSection, kRepeatEnabled, "False", "True");
    // SavePriceCounts writes "Tics" for true and "Whole" for false; these texts must change in
    // both places together.
    list.UseTics = ini.ReadSwitch(kPriceSection, "Units", "Whole", "Tics");
    list.CurrentSet = ini.ReadShortText(kPriceSection, kCurrentSet, "");
    list.ShowLabels = ini.ReadSwitch(kPriceSection, kShowLabels, "True", "True");
    list.StartAtZero = ini.ReadBool(kPriceSection, "Start at zero", false);
    list.LineColor = ini.ReadInteger(kPriceSection, kLineColor, kBlue);
    return list;
}

void TCountsList::SaveTimeCounts() const { SaveDayCounts(*this, kTimeSection); }
void TCountsList::SaveTradingDayCounts() const { SaveDayCounts(*this, kTradingDaySection); }

void TCountsList::SavePriceCounts() const {
    TQvDeskIni ini;
    ini.SaveCountRows(*this, kPriceSection);
    ini.WriteString(kPriceSection, "Units", UseTics ? "Tics" : "Whole");
    ini.WriteString(kPriceSection, kRepeatEnabled, TrueFalse(RepeatEnabled));
    // Shortened the same way as row keys in the TCount constructor, so a set name and a key built
    // from the same text still compare equal.
    ini.WriteString(kPriceSection, kCurrentSet, ShortText31(CurrentSet));
    ini.WriteString(kPriceSection, kShowLabels, TrueFalse(ShowLabels));
    ini.WriteBool(kPriceSection, "Start at zero", StartAtZero);
    ini.WriteInteger(kPriceSection, kLineColor, LineColor);
}
