// counts_list.h — count sets of the drawing tools: 36 rows of bar, day or
// price counts in one section of QvDesk.Ini, with one colour and width per
// line, and the section's switches. Loaded like the ratio sets (a damaged row
// takes its default and is noted in the log); the savers write only the
// "R"+N keys of the rows and the switches.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most characters of a row's count that are read.
constexpr size_t kCountTextLength = 10;

// The count a row's value text holds, read as the rows are: at most
// kCountTextLength characters, blanks around it, an optional "+", and then a
// decimal 32-bit integer to the end. Nothing when the text is not one.
std::optional<int32_t> CountOfText(std::string_view value);

// One "R"n text of a count set: enabled when its first character is "1", the
// count from the third character on (CountOfText). Every reader of count rows
// goes through this one reading, the tools' sets and the count dialogs' panel
// alike, so a row means the same wherever it is shown or drawn.
struct TCountEntry {
    bool enabled = false;
    int32_t count = 0;
};
// Nothing when the text is damaged (no count, or fewer than three characters).
std::optional<TCountEntry> ReadCountEntry(std::string_view text);
// The default counts of a count section, row 1 onward (rows beyond them are
// disabled 0): the time counts for [CDTimeCounts] and [TDTimeCounts], the
// price counts for [PriceCounts], none for any other section. Sections match
// without regard to case, as ini sections do.
const std::vector<int32_t>& CountDefaultsOf(std::string_view section);

class TCount {
public:
    TCount(std::string key, int32_t color, int32_t width);

    // Enabled when the first character is "1"; the count is the decimal
    // integer from the third character on (see CountOfText). Throws
    // EConvertError when it is not one; the row is then left unchanged.
    void ReadText(std::string_view text);

    std::string Key;  // at most 31 characters
    int32_t Count = 0;
    bool Enabled = false;
    int32_t Width = 1;
    int32_t Color = 0;
};

class TCountsList {
public:
    static constexpr int kRows = 36;

    TCountsList() = default;
    TCountsList(TCountsList&&) = default;
    TCountsList& operator=(TCountsList&&) = default;

    // [CDTimeCounts] (calendar days), [TDTimeCounts] (trading days), [PriceCounts].
    static TCountsList CreateTimeCounts();
    static TCountsList CreateTradingDayCounts();
    static TCountsList CreatePriceCounts();

    void SaveTimeCounts() const;
    void SaveTradingDayCounts() const;
    void SavePriceCounts() const;

    int Count() const { return static_cast<int>(rows_.size()); }
    // 0-based position; throws std::out_of_range outside 0..Count()-1.
    TCount& Row(int index);
    const TCount& Row(int index) const;
    int IndexOf(std::string_view key) const;  // without regard to case; -1 when absent
    TCount* Find(std::string_view key);
    const TCount* Find(std::string_view key) const;
    void Add(std::unique_ptr<TCount> row);
    void Clear() { rows_.clear(); }

    bool RepeatEnabled = false;
    bool ShowLabels = false;
    bool UseLongLines = false;
    bool StartAtZero = false;  // "Start at zero"
    bool UseTics = false;      // Units = "Tics"
    std::string CurrentSet;    // at most 31 characters
    int32_t LineColor = 0;

private:
    std::vector<std::unique_ptr<TCount>> rows_;
};
