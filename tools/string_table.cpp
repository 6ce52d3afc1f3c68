// string_table.cpp — cells, sorting and the delimited-text form.
#include "tools/string_table.h"

#include "common/utf8_text.h"
#include "core/text_utils.h"
#include "platform/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const std::string kEmpty;
constexpr char kSeparators[] = {',', ';', '#', '\t', '|'};

// One line's cells. A cell that begins with a quote is quoted: inside it a
// doubled quote is one quote, and a quote followed by the separator or by
// the line's end closes it (to the line's end when none does). Files written
// before quotes were doubled hold single quotes inside quoted cells: such a
// quote is the quote it was when the cell still closes later, and otherwise
// ends the cell, the text after it up to the separator staying in the cell;
// their cell that ends in a quote ends in two, the second closing it.
std::vector<std::string> SplitCells(std::string_view line, char separator) {
    std::vector<std::string> cells;
    size_t i = 0;
    while (true) {
        std::string cell;
        if (i < line.size() && line[i] == '"') {
            // Where the cell can close from some place on: searched again only
            // once passed, so a line is walked a bounded number of times.
            size_t close_at = std::string_view::npos;
            bool searched = false;
            auto closes_after = [&](size_t from) {
                if (!searched || (close_at != std::string_view::npos && close_at < from)) {
                    searched = true;
                    close_at = std::string_view::npos;
                    for (size_t k = from; k < line.size(); ++k)
                        if (line[k] == '"' && (k + 1 == line.size() || line[k + 1] == separator)) {
                            close_at = k;
                            break;
                        }
                }
                return close_at != std::string_view::npos;
            };
            size_t j = i + 1;
            bool closed = false;
            while (j < line.size()) {
                if (line[j] != '"') {
                    cell += line[j++];
                    continue;
                }
                if (j + 1 < line.size() && line[j + 1] == '"') {
                    const size_t after = j + 2;
                    cell += '"';
                    j = after;
                    // A doubled quote before the separator or the line's end,
                    // with no close after it, is the older writer's quote
                    // followed by the one that closes the cell.
                    if ((after == line.size() || line[after] == separator) && !closes_after(after)) {
                        closed = true;
                        break;
                    }
                    continue;
                }
                if (j + 1 == line.size() || line[j + 1] == separator || !closes_after(j + 1)) {
                    closed = true;
                    ++j;
                    break;
                }
                cell += '"';
                ++j;
            }
            if (!closed) {
                cells.push_back(std::move(cell));
                return cells;
            }
            i = j;
        }
        const size_t sep = line.find(separator, i);
        const size_t end = sep == std::string_view::npos ? line.size() : sep;
        if (i < end) cell.append(line.substr(i, end - i));
        cells.push_back(std::move(cell));
        if (sep == std::string_view::npos) return cells;
        i = sep + 1;
    }
}

// A cell as the writer puts it: quoted, with each quote inside doubled, when
// it holds the separator or begins with a quote (which would make the reader
// take it for a quoted cell); else as it is.
std::string CellText(const std::string& cell, char separator) {
    if (cell.find(separator) == std::string::npos && (cell.empty() || cell.front() != '"')) return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// A line break inside a cell would split its row in two when read back.
std::string OneLine(const std::string& cell) {
    std::string out = cell;
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

std::optional<double> NumberOf(std::string_view text) {
    try {
        return StrToFloatAnySep(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<std::string_view> SplitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TStringTable::TStringTable(int rows, int cols, int fixed_cols) {
    cols_ = std::max(cols, 1);
    fixed_cols_ = std::clamp(fixed_cols, 0, 1);
    cells_.assign(std::max(rows, 1), std::vector<std::string>(cols_));
}

void TStringTable::SetFixedCols(int fixed_cols) { fixed_cols_ = std::clamp(fixed_cols, 0, 1); }

void TStringTable::SetRowCount(int rows) { cells_.resize(std::max(rows, 1), std::vector<std::string>(cols_)); }

void TStringTable::SetColCount(int cols) {
    cols_ = std::max(cols, 1);
    for (auto& row : cells_) row.resize(cols_);
}

const std::string& TStringTable::Cell(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= cols_) return kEmpty;
    return cells_[row][col];
}

void TStringTable::SetCell(int col, int row, std::string text) {
    if (row < 0 || col < 0) return;
    if (col >= cols_) SetColCount(col + 1);
    if (row >= RowCount()) SetRowCount(row + 1);
    cells_[row][col] = std::move(text);
}

const std::vector<std::string>& TStringTable::Row(int row) const {
    static const std::vector<std::string> none;
    if (row < 0 || row >= RowCount()) return none;
    return cells_[row];
}

int TStringTable::AddRow(std::vector<std::string> cells) {
    cells.resize(cols_);
    cells_.push_back(std::move(cells));
    return RowCount() - 1;
}

void TStringTable::DeleteRow(int row) {
    if (row < FixedRows() || row >= RowCount()) return;
    cells_.erase(cells_.begin() + row);
}

void TStringTable::Clear(int rows) {
    cells_.assign(std::max(rows, 1), std::vector<std::string>(cols_));
}

int TStringTable::CellInt(int col, int row) const { return TextToInt(Cell(col, row)); }

int TStringTable::TextToInt(std::string_view cell) {
    const std::optional<int> value = IntOfText(cell);
    if (!value) throw EConvertError("Cell does not contain integer value");
    return *value;
}

std::optional<int> TStringTable::IntOfText(std::string_view cell) {
    const std::string text = Trim(cell);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

void TStringTable::SortByColumn(int col, TSortStyle style, bool ascending, const TDateTextParser& parse_date) {
    if (RowCount() <= 2) return;
    // Keys are worked out once per row, so a parse is never repeated.
    struct Keyed {
        std::optional<double> number;
        std::string text;
        std::vector<std::string> row;
    };
    std::vector<Keyed> rows;
    rows.reserve(cells_.size() - 1);
    for (size_t r = 1; r < cells_.size(); ++r) {
        Keyed k;
        const std::string& cell = col >= 0 && col < cols_ ? cells_[r][col] : kEmpty;
        if (style == TSortStyle::kNumber) k.number = NumberOf(cell);
        else if (style == TSortStyle::kDate && parse_date) k.number = parse_date(cell);
        k.text = UpperCase(cell);
        k.row = std::move(cells_[r]);
        rows.push_back(std::move(k));
    }
    auto less = [](const Keyed& a, const Keyed& b) {
        if (a.number && b.number) return *a.number < *b.number;
        if (a.number != b.number) return a.number.has_value();  // values before texts
        return a.text < b.text;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Keyed& a, const Keyed& b) {
        return ascending ? less(a, b) : less(b, a);
    });
    for (size_t r = 0; r < rows.size(); ++r) cells_[r + 1] = std::move(rows[r].row);
}

char TStringTable::DetectSeparator(std::string_view first_line, std::string_view second_line) {
    char best = ',';
    long best_count = 0;
    for (char c : kSeparators) {
        const long n1 = std::count(first_line.begin(), first_line.end(), c);
        const long n2 = std::count(second_line.begin(), second_line.end(), c);
        if (n1 == n2 && n1 > best_count) {
            best = c;
            best_count = n1;
        }
    }
    return best;
}

std::string TStringTable::ToDelimitedText(char separator) const {
    std::string out;
    for (const auto& row : cells_) {
        for (int c = 0; c < cols_; ++c) {
            if (c > 0) out += separator;
            out += CellText(OneLine(row[c]), separator);
        }
        out += "\r\n";
    }
    return out;
}

void TStringTable::FromDelimitedText(std::string_view text) {
    const std::vector<std::string_view> lines = SplitTextLines(text);
    // A file of one line is its own second line, so its separator is found too.
    const char separator = lines.empty() ? ','
                           : DetectSeparator(lines[0], lines.size() > 1 ? lines[1] : lines[0]);
    std::vector<std::vector<std::string>> rows;
    size_t widest = 1;
    for (std::string_view line : lines) {
        rows.push_back(SplitCells(line, separator));
        widest = std::max(widest, rows.back().size());
        if (widest * rows.size() > kMaxCells) throw std::length_error("more than 4000000 cells");
    }
    if (rows.empty()) rows.emplace_back();
    cols_ = static_cast<int>(widest);
    for (auto& row : rows) row.resize(widest);
    cells_ = std::move(rows);
}

void TStringTable::SaveToDelimitedFile(const std::string& path, char separator) const {
    namespace fs = std::filesystem;
    // Written beside the file and moved over it, so a failed write leaves
    // the old file whole.
    std::string why;
    if (!platform::ReplaceFileContents(fs::path(path), ToDelimitedText(separator), &why))
        throw std::runtime_error("Cannot Create file " + path + ": " + why);
}

void TStringTable::LoadFromDelimitedFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("Cannot open file " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file " + path);
    std::ostringstream text;
    text << SkipUtf8ByteOrderMark(in).rdbuf();
    if (in.bad()) throw std::runtime_error("Cannot open file " + path);
    try {
        FromDelimitedText(text.str());
    } catch (const std::length_error&) {
        throw std::runtime_error("Cannot open file " + path);
    }
}
