// text_file.h — the reader design shared by the line-oriented text formats.
// MktTextFile reads a file the way the vendors' Windows programs wrote it:
// lines end in CR LF (or LF), and a Ctrl-Z byte marks the end of the text.
// TextData drives the shared layout (text_layout.h): Open reads and parses
// the whole file once, keeping the bars it accepts, which gives the count,
// the first and last dates and the largest high; ReadBar then hands out the
// kept bars one per call. A line is
// accepted when its date and time are later than the last accepted line's,
// and never when its date column does not hold a date (a heading line), so
// the count Open reports is the number of bars ReadBar delivers. A line whose
// date names no day or lies where no bar can, or an accepted line with a
// price that is no price, is damage: the bars end before it.
#pragma once
#include "libs/marketdata/mkt_file.h"
#include "libs/marketdata/text_layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkt {

// One line of `file` in text mode into `buffer` (at most `max` characters);
// a byte-order mark at the file's start is no part of its first line.
// A longer line's rest is left for the next call, or dropped with
// `drop_rest`. False at the end of the file or at a Ctrl-Z (`ended` is then
// set). An empty line is returned as such. `rest_left`, when given, says
// whether the line went on past `max` and its rest is left for the next call;
// `unended`, whether the line ran to the end of the file without a line end
// or a Ctrl-Z.
bool ReadTextModeLine(File& file, char* buffer, size_t max, size_t& length, bool drop_rest, bool& ended,
                      bool* rest_left = nullptr, bool* unended = nullptr) noexcept;

// Reads layout key lines from the top of `file` into the shared layout
// until a line that is no key line (or is rejected) or the end; the price
// code becomes "not given" and the delimiter a blank first. True when at
// least one key line was read.
bool ReadLayoutFile(File& file);

class MktTextFile : public MktFile {
public:
    using MktFile::MktFile;

protected:
    static constexpr double kStartDateTime = -3652500.0;
    static constexpr size_t kDataLineLength = 254;
    static constexpr size_t kSkipLineLength = 255;
    static constexpr size_t kKeyLineLength = 255;

    // One line, empty or not; false at the end. A last line without its end
    // that may still be growing (LineMayGrow) is left, as the end, unless
    // `may_grow` asks for it: the caller then judges it by its columns.
    bool ReadRawLine(std::string_view& line, size_t max, bool drop_rest, bool may_grow = false);
    // Starts the count of the file's lines again (a new file is read).
    void RestartLines() noexcept {
        ended_ = false;
        line_number_ = 0;
        line_goes_on_ = false;
    }
    // The next line that is not empty; false at the end. A line that may
    // still be growing is returned with line_growing_ set.
    bool ReadDataLine(std::string_view& line);

    char line_[kSkipLineLength + 1] = {};
    bool ended_ = false;
    // The file's line the last read came from, counted from 1 as an editor
    // counts them (the rest of a line too long for the buffer is the same line).
    int32_t line_number_ = 0;
    bool line_goes_on_ = false;
    // The line read last ran to the end of the file without its end, the
    // open was asked to leave such a line, and it was not there, unchanged,
    // at the file's last read: another program may still be writing it.
    bool line_growing_ = false;
    double first_ = 0, last_ = 0, current_ = 0, previous_ = kStartDateTime;
    float largest_high_ = 0;
};

class TextData : public MktTextFile {
public:
    using MktTextFile::MktTextFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    bool ReadBar(MktBarRec& bar) override;
    int32_t PriceFormatCode() const override { return reported_price_code_; }
    int32_t UnreadablePriceLine() const override { return unreadable_price_line_; }
    int32_t ShortPriceLine() const override { return short_price_line_; }
    bool PlacesAreLines() const override { return true; }
    bool BarsInAnyOrder() const override { return AcceptsEveryLine(); }

protected:
    // Opens the data file and applies the type's preset to the shared layout
    // (which Open has reset): 0 or a negative code.
    virtual int32_t Prepare(std::string_view folder, std::string_view name) = 0;
    // The next bar of the file, as ReadBar delivers it; false at the end.
    virtual bool NextBar(MktBarRec& bar);
    // Every line is a bar, in whatever order its times come.
    virtual bool AcceptsEveryLine() const { return false; }
    // The price code Open reports for the layout's code.
    virtual int32_t ReportedPriceCode(int32_t code) const { return code; }

    // Reads lines until one is accepted and fills the slots from it.
    bool AcceptLine();
    void ParseLine(std::string_view line);
    void FillBar(MktBarRec& bar) const;
    // Sets every field slot to 0, as a preset does.
    void ClearSlots() noexcept { slots_.fill(0.0); }
    // Consumes one line as a key line of the shared layout.
    void ConsumeKeyLine(size_t limit = 83);

    std::array<double, kFieldCount> slots_{};
    char periodicity_ = 'D';
    bool periodicity_from_spacing_ = false;
    bool joins_groups_ = false;  // a date or time column takes its next two tokens too

private:
    void PrepareDelimiters();

    std::array<std::string_view, kMaxColumn> tokens_{};  // the columns of the line being parsed
    int32_t PlaceOfLastBar() const override {
        return next_bar_ > 0 && next_bar_ <= bar_lines_.size() ? bar_lines_[next_bar_ - 1] : 0;
    }

    // The bars Open accepted, in file order, the line each came from, and
    // the next one ReadBar gives.
    std::vector<MktBarRec> bars_;
    std::vector<int32_t> bar_lines_;
    size_t next_bar_ = 0;
    int32_t reported_price_code_ = 0;
    // The date text of the last line and its day number.
    char last_date_text_[32] = {};
    size_t last_date_length_ = 0;
    bool date_cached_ = false;
    double last_day_ = 0;
    std::array<bool, 256> is_delimiter_{};
    bool blank_delimited_ = true;  // runs of blanks part the columns
    bool comma_is_point_ = false;  // no comma parts the columns, so "12,50" is a price
    bool line_price_unreadable_ = false;  // a price column of the line parsed last is no number
    int32_t unreadable_price_line_ = 0;   // the first bar's line with such a price, 0 for none
    int32_t damaged_line_ = 0;  // the line whose date or price ended the bars, 0 for none
    int64_t latest_day_ = 0;    // the last day a bar may have (common/bar_dates.h)
    bool line_price_missing_ = false;     // the line parsed last lacks a price column of the layout
    bool line_whole_ = false;             // the line parsed last holds every column of the layout
    int32_t short_price_line_ = 0;        // the first bar's line lacking one, 0 for none
    char single_delimiter_ = '\0';  // the one delimiter, when there is only one and it is no blank
};

}  // namespace mkt
