// text_file.cpp — see text_file.h.
#include "libs/marketdata/text_file.h"

#include "common/bar_dates.h"
#include "common/number_text.h"
#include "common/utf8_text.h"
#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>

namespace mkt {

namespace {

constexpr int kCtrlZ = 0x1A;

std::string_view TrimBlanks(std::string_view text) noexcept {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The number of a column: 0 for an empty one. False, with 0, when the text
// is no number; a comma is the decimal point when `comma_is_point`.
bool NumberOf(std::string_view token, bool comma_is_point, double& value) noexcept {
    value = 0.0;
    token = TrimBlanks(token);
    if (token.empty()) return true;
    double read = 0.0;
    if (!(comma_is_point ? numtext::ReadEitherPoint(token, read) : numtext::Read(token, read))) return false;
    value = read;
    return true;
}

// The unended last line each text file had when it was last read, and where
// it began. The same line found again at the same place has stopped growing:
// its writer is done with it, though it gave it no line end.
struct TUnendedLine {
    int64_t at = 0;
    std::string text;
};

// Notes `text`, beginning at `at`, as the unended last line of `path`; true
// when the file's last read ended in the very same line.
bool SeenUnchanged(const std::string& path, int64_t at, std::string_view text) {
    static std::mutex mutex;
    static std::map<std::string, TUnendedLine> last;
    constexpr size_t kMostFiles = 512;  // charts open at once are far fewer
    std::lock_guard<std::mutex> hold(mutex);
    auto found = last.find(path);
    if (found != last.end()) {
        const bool same = found->second.at == at && found->second.text == text;
        found->second = {at, std::string(text)};
        return same;
    }
    if (last.size() >= kMostFiles) last.clear();
    last.emplace(path, TUnendedLine{at, std::string(text)});
    return false;
}

}  // namespace

bool ReadTextModeLine(File& file, char* buffer, size_t max, size_t& length, bool drop_rest, bool& ended,
                      bool* rest_left, bool* unended) noexcept {
    length = 0;
    if (rest_left) *rest_left = false;
    if (unended) *unended = false;
    if (ended) return false;
    if (file.Position() == 0) {
        const std::string_view start = file.Ahead();
        file.Take(start.size() - WithoutUtf8ByteOrderMark(start).size());
    }
    bool any = false;
    for (;;) {
        const std::string_view ahead = file.Ahead();
        if (ahead.empty()) {
            ended = true;
            if (unended) *unended = any;
            return any;
        }
        // The three line ends are all below 0x1B, so one comparison passes
        // over the ordinary characters and only the few below are looked at.
        size_t end = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(ahead.data());
        for (;;) {
            while (end < ahead.size() && bytes[end] > kCtrlZ) ++end;
            if (end == ahead.size() || bytes[end] == '\n' || bytes[end] == '\r' || bytes[end] == kCtrlZ) break;
            ++end;
        }
        if (end > 0) any = true;
        const size_t take = std::min(end, max - length);
        std::memcpy(buffer + length, ahead.data(), take);
        length += take;
        if (take < end && !drop_rest) {
            file.Take(take);  // the rest is the next line
            if (rest_left) *rest_left = true;
            return true;
        }
        file.Take(end);
        if (end == ahead.size()) continue;  // the line goes on past the bytes read ahead
        const char c = ahead[end];
        if (c == kCtrlZ) {
            ended = true;
            return any;
        }
        file.Take(1);
        if (c == '\r' && file.PeekByte() == '\n') file.Take(1);
        return true;
    }
}

bool ReadLayoutFile(File& file) {
    Layout& layout = TextLayout();
    layout.price_code = kPriceCodeNotGiven;
    layout.delimiters.assign(1, ' ');
    char buffer[256];
    size_t length = 0;
    bool ended = false, any = false;
    while (ReadTextModeLine(file, buffer, sizeof buffer - 1, length, true, ended)) {
        if (layout.ApplyKeyLine(std::string_view(buffer, length)) != KeyLineResult::Applied) break;
        any = true;
    }
    return any;
}

bool MktTextFile::ReadRawLine(std::string_view& line, size_t max, bool drop_rest, bool may_grow) {
    const int64_t at = Position();
    size_t length = 0;
    bool rest_left = false, unended = false;
    line_growing_ = false;
    if (!ReadTextModeLine(*this, line_, std::min(max, kSkipLineLength), length, drop_rest, ended_, &rest_left,
                          &unended))
        return false;
    // A last line without its end may be one another program is still
    // writing. When asked, it is left while it changes from one read to the
    // next; a line that stays as it was is the file's, end or no end.
    if (unended && !SeenUnchanged(Path(), at, std::string_view(line_, length)) && LeavesUnendedLine()) {
        if (!may_grow) return false;
        line_growing_ = true;
    }
    if (!line_goes_on_) ++line_number_;
    line_goes_on_ = rest_left;
    line = std::string_view(line_, length);
    return true;
}

bool MktTextFile::ReadDataLine(std::string_view& line) {
    while (ReadRawLine(line, kDataLineLength, false, true))
        if (!line.empty()) return true;
    return false;
}

void TextData::ConsumeKeyLine(size_t limit) {
    std::string_view line;
    if (ReadRawLine(line, kKeyLineLength, true)) TextLayout().ApplyKeyLine(line, limit);
}

void TextData::PrepareDelimiters() {
    is_delimiter_.fill(false);
    blank_delimited_ = true;
    for (char c : TextLayout().delimiters) {
        is_delimiter_[static_cast<unsigned char>(c)] = true;
        if (c != ' ') blank_delimited_ = false;
    }
    const std::string& delimiters = TextLayout().delimiters;
    // Files parted by semicolons, tabs or blanks are often written with a
    // decimal comma; where the comma parts the columns it cannot be one.
    comma_is_point_ = !is_delimiter_[static_cast<unsigned char>(',')];
    single_delimiter_ = delimiters.size() == 1 && delimiters[0] != ' ' ? delimiters[0] : '\0';
}

int32_t TextData::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    Layout& layout = TextLayout();
    layout.Reset();
    RestartLines();
    date_cached_ = false;
    unreadable_price_line_ = 0;
    short_price_line_ = 0;
    const int32_t prepared = Prepare(folder, name);
    if (prepared < 0) return prepared;
    PrepareDelimiters();

    MktFileInfo& info = Info();
    SetFieldFlags(layout.HasField(0), layout.HasField(1), layout.HasField(2), layout.HasField(3), layout.HasField(4),
                  layout.HasField(5), layout.HasField(6), layout.HasField(7));
    std::string_view line;
    // A skipped line is passed over whole, however long.
    for (int32_t i = 0; i < layout.skip && ReadRawLine(line, kSkipLineLength, true); ++i) {
    }
    data_start_ = Position();

    // The one pass: every bar ReadBar will give is parsed and kept here, so
    // the count is exactly the bars delivered.
    previous_ = kStartDateTime;
    first_ = last_ = 0;
    largest_high_ = 0;
    bars_.clear();
    bar_lines_.clear();
    next_bar_ = 0;
    damaged_line_ = 0;
    latest_day_ = civil::LatestBarDay();
    MktBarRec bar{};
    while (bars_.size() < static_cast<size_t>(std::numeric_limits<int32_t>::max()) && NextBar(bar)) {
        if (bars_.empty()) first_ = bar.DateTime;
        last_ = bar.DateTime;
        largest_high_ = std::max(largest_high_, bar.High);
        bars_.push_back(bar);
        bar_lines_.push_back(line_number_);
    }
    const int32_t count = static_cast<int32_t>(bars_.size());
    bar_count_ = count;
    if (damaged_line_ != 0) NoteScannedDamage(damaged_line_);

    if (periodicity_from_spacing_) {
        const double spacing = count > 0 ? (last_ - first_) / count : 0.0;
        periodicity_ = spacing > 250 ? 'A' : spacing > 50 ? 'Q' : spacing > 20 ? 'M' : spacing > 3 ? 'W'
                     : spacing > 0.9 ? 'D' : 'I';
    }
    if (layout.price_code == kPriceCodeNotGiven) layout.price_code = AutoPriceCode(largest_high_);
    reported_price_code_ = ReportedPriceCode(layout.price_code);

    info.PriceFormat = reported_price_code_;
    info.BarCount = count;
    info.FirstDate = static_cast<float>(std::floor(first_));
    info.LastDate = static_cast<float>(std::floor(last_));
    info.Periodicity = periodicity_;
    info.LargestValue = largest_high_;

    return count;
}

bool TextData::ReadBar(MktBarRec& bar) {
    if (!IsOpen() || next_bar_ >= bars_.size()) return false;
    bar = bars_[next_bar_++];
    return true;
}

bool TextData::NextBar(MktBarRec& bar) {
    if (!AcceptLine()) return false;
    FillBar(bar);
    return true;
}

void TextData::FillBar(MktBarRec& bar) const {
    bar.DateTime = slots_[0] + slots_[1];
    bar.Open = static_cast<float>(slots_[2]);
    bar.High = static_cast<float>(slots_[3]);
    bar.Low = static_cast<float>(slots_[4]);
    bar.Close = static_cast<float>(slots_[5]);
    bar.Volume = static_cast<float>(slots_[6]);
    bar.OpenInterest = static_cast<float>(slots_[7]);
}

bool TextData::AcceptLine() {
    if (damaged_line_ != 0) return false;
    const Layout& layout = TextLayout();
    const bool dated = layout.HasField(0);
    std::string_view line;
    while (ReadDataLine(line)) {
        ParseLine(line);
        // A line still being written is left until it holds every column
        // of the layout; until then it is neither a bar nor damage.
        if (line_growing_ && !line_whole_) return false;
        current_ = slots_[0] + slots_[1];
        // A line whose date column holds no date at all is a heading, never a bar.
        if (dated && slots_[0] == 0.0) continue;
        // One whose date names no day, a day no bar can have, or a time that
        // is no time of day is damage: the bars end before it, wherever it
        // would fall among them. (A line still being written is only left.)
        if (dated && !civil::IsBarDate(current_, latest_day_)) {
            if (!line_growing_) damaged_line_ = line_number_;
            return false;
        }
        const bool accepted = AcceptsEveryLine() || current_ > previous_;
        if (accepted) {
            MktBarRec bar{};
            FillBar(bar);
            if (!civil::HasBarNumbers(bar)) {  // a price that is no price
                if (!line_growing_) damaged_line_ = line_number_;
                return false;
            }
            previous_ = current_;
            // A heading's words are no prices; a bar's unreadable price is told.
            if (line_price_unreadable_ && unreadable_price_line_ == 0) unreadable_price_line_ = line_number_;
            // A price the line lacks is the previous line's: told, not hidden.
            if (line_price_missing_ && short_price_line_ == 0) short_price_line_ = line_number_;
            return true;
        }
    }
    previous_ = current_;
    return false;
}

void TextData::ParseLine(std::string_view line) {
    const Layout& layout = TextLayout();
    // The columns of the line, up to the highest the layout uses.
    std::array<std::string_view, kMaxColumn>& tokens = tokens_;
    const size_t wanted = static_cast<size_t>(std::clamp(layout.column_count, 0, kMaxColumn));
    size_t count = 0;
    size_t at = 0;
    const size_t size = line.size();
    line_price_unreadable_ = false;
    line_price_missing_ = false;
    if (blank_delimited_) {
        // Runs of blanks part two columns; leading blanks are skipped.
        while (count < wanted) {
            while (at < size && is_delimiter_[static_cast<unsigned char>(line[at])]) ++at;
            if (at >= size) break;
            const size_t start = at;
            while (at < size && !is_delimiter_[static_cast<unsigned char>(line[at])]) ++at;
            tokens[count++] = line.substr(start, at - start);
        }
    } else {
        // Each delimiter character ends a column, so an empty column keeps its
        // place; blanks, when they are delimiters too, only pad the columns.
        const bool blank_pads = is_delimiter_[' '];
        while (count < wanted && at <= size) {
            const size_t start = at;
            if (single_delimiter_) {
                const void* found = std::memchr(line.data() + at, single_delimiter_, size - at);
                at = found ? static_cast<size_t>(static_cast<const char*>(found) - line.data()) : size;
            } else {
                while (at < size && !(is_delimiter_[static_cast<unsigned char>(line[at])] && line[at] != ' ')) ++at;
            }
            std::string_view token = line.substr(start, at - start);
            if (blank_pads) token = TrimBlanks(token);
            tokens[count++] = token;
            ++at;  // past the delimiter; past the end when the line ended
        }
    }

    // Whole: every column the layout reads is there, the last not empty (a
    // line cut just after a delimiter has it empty).
    line_whole_ = count >= wanted && (wanted == 0 || !TrimBlanks(tokens[wanted - 1]).empty());
    for (int field = 0; field < kFieldCount; ++field) {
        const int32_t column = layout.columns[static_cast<size_t>(field)];
        if (column <= 0) continue;
        if (static_cast<size_t>(column) > count) {
            // No token: the slot keeps its value.
            if (field >= 2 && field <= 5) line_price_missing_ = true;
            continue;
        }
        const size_t index = static_cast<size_t>(column - 1);
        if (field <= 1) {
            std::string_view text = tokens[index];
            char joined[3 * (kDataLineLength + 1)];
            if (joins_groups_) {
                // The field is this token and the next two, each after a blank.
                size_t length = 0;
                for (size_t t = index; t < std::min(index + 3, count); ++t) {
                    if (length > 0) joined[length++] = ' ';
                    std::copy(tokens[t].begin(), tokens[t].end(), joined + length);
                    length += tokens[t].size();
                }
                text = std::string_view(joined, length);
            }
            if (field == 1) {
                slots_[1] = TimeTextToFraction(text, layout.time_format);
            } else if (date_cached_ && text == std::string_view(last_date_text_, last_date_length_)) {
                slots_[0] = last_day_;  // lines of one day repeat its date
            } else {
                slots_[0] = last_day_ = DateTextToDay(text, layout.date_format);
                date_cached_ = text.size() <= sizeof last_date_text_;
                if (date_cached_) {
                    last_date_length_ = text.size();
                    std::memcpy(last_date_text_, text.data(), last_date_length_);
                }
            }
        } else {
            double value = 0.0;
            const bool price = field >= 2 && field <= 5;  // volume and open interest are no prices
            if (!NumberOf(tokens[index], comma_is_point_, value) && price) line_price_unreadable_ = true;
            slots_[static_cast<size_t>(field)] = ConvertPrice(value);
        }
    }
}

}  // namespace mkt
