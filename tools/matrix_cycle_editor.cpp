// matrix_cycle_editor.cpp — see matrix_cycle_editor.h.
#include "tools/matrix_cycle_editor.h"

#include "common/utf8_text.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"
#include "tools/matrix_cycles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Carries a market's cycle offsets between files on disk and a 21-row column of text, and words
// the messages about names and cells that cannot be used. Loading and saving both find their file
// through MatrixCycleFilePath, which rests on MatrixMarketFolder and gives an empty path for a
// refused name. LoadMatrixColumn fills a column, MatrixColumnLines turns a column into file lines,
// and SaveMatrixColumn writes such lines. MatrixColumnEnd explains where the lines stopped, so its
// stopping test must stay the same as that of MatrixColumnLines. No state is kept between calls.
std::vector<std::string> ListMatrixEntries(const std::string& folder, bool folders) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop then
    // does not start and the list stays empty.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const bool is_folder = it->is_directory(ec);
        if (folders ? is_folder : it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order, so the sort is what makes the list stable. It
    // compares bytes, which puts "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ListMatrixMarkets() {
    if (GetMatrixCyclesFolder().empty()) return {};
    return ListMatrixEntries(MatrixMarketsFolder(), true);
}

std::vector<std::string> ListMatrixTemplates() {
    if (GetMatrixCyclesFolder().empty()) return {};
    return ListMatrixEntries(MatrixTemplatesFolder(), false);
}

std::string MatrixMarketNameProblem(const std::string& name) {
    const std::string refused = "The market name \"" + name + "\" cannot be used: ";
    if (Trim(name).empty()) return refused + "a market needs a name.";
    if (name == "." || name == "..")
        return refused + "\".\" and \"..\" name the markets folder and the folder above it, not a market of its own.";
    if (name.find_first_of("/\\") != std::string::npos)
        return refused + "each market is a folder of the markets folder, so its name may not hold \"/\" or \"\\\".";
    // The dots and both separators were answered above with their own sentences, so the character
    // IsPlainMatrixName can still refuse here is the null character.
    if (!IsPlainMatrixName(name)) return refused + "it holds a character no folder name can hold.";
    if (GetMatrixCyclesFolder().empty()) return "No matrix cycles folder is set, so no market can be saved.";
    return {};
}

std::string MatrixMarketFolder(const std::string& name) {
    // The empty name counts as plain, so it needs its own test; without it the path would be built
    // on the markets folder itself.
    if (name.empty() || !IsPlainMatrixName(name) || GetMatrixCyclesFolder().empty()) return std::string();
    const std::string markets = MatrixMarketsFolder();
    if (auto found = platform::FindInFolderNoCase(markets, name)) return found->string() + "/";
    return markets + name + "/";
}

std::string MatrixCycleFilePath(const std::string& name, int n) {
    const std::string folder = MatrixMarketFolder(name);
    if (folder.empty()) return std::string();
    const std::string file = "Cycle" + std::to_string(n) + ".mc";
    // An existing file keeps the spelling it has on disk: with "cycle2.mc" present, n = 2 gives
    // that path, so a save replaces it instead of adding a second file beside it.
    if (auto found = platform::FindInFolderNoCase(folder, file)) return found->string();
    return folder + file;
}

TMatrixColumn LoadMatrixColumn(const std::string& market, int n) {
    TMatrixColumn column;
    const std::string path = MatrixCycleFilePath(market, n);
    if (path.empty()) return column;
    std::ifstream in(path, std::ios::binary);
    SkipUtf8ByteOrderMark(in);
    std::string line;
    while (in && std::getline(in, line)) {
        // The file is read in binary mode, so the carriage return of a "\r\n" line end is still on
        // the line and would end up in the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fields = SplitText(line, ",");
        const int row = fields.empty() ? -1 : ParseMatrixWholeNumber(fields[0]).value_or(-1);
        // The range test guards the array index: row 22 would lie past its end. The second field
        // is kept as text, even when it is no number, so that MatrixColumnEnd can quote it. When
        // two lines carry the same row number, the later one wins.
        if (row > 0 && row <= kMatrixEditorRows) column[row] = fields.size() > 1 ? fields[1] : std::string();
    }
    return column;
}

std::vector<std::string> MatrixColumnLines(const TMatrixColumn& column, int width) {
    std::vector<std::string> lines;
    for (int row = 1; row <= kMatrixEditorRows; ++row) {
        const std::optional<int32_t> d = ParseMatrixWholeNumber(column[row]);
        // Stopping, not skipping, keeps the saved point numbers running from 1 without a gap.
        if (!d) break;
        // Widened to 64 bits so that adding or subtracting the width cannot overflow near the ends
        // of the 32-bit range.
        const long long v = *d;
        std::string line = std::to_string(row) + "," + std::to_string(v);
        // Row 3 holding "45" with width 14 gives "3,45,31,59"; with width 0 it gives "3,45".
        if (width != 0) line += "," + std::to_string(v - width) + "," + std::to_string(v + width);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string MatrixColumnEnd(const TMatrixColumn& column, int n) {
    int stop = 1;
    while (stop <= kMatrixEditorRows && ParseMatrixWholeNumber(column[stop])) ++stop;
    if (stop > kMatrixEditorRows) return {};
    // Looks past the stopping cell for the next one with text. With numbers in rows 1 to 3, row 4
    // blank and "40" in row 6, stop is 4 and later is 6, so the message names Point 4 as blank and
    // Point 6 as the first not saved. If nothing follows, later ends at 22.
    int later = stop + 1;
    while (later <= kMatrixEditorRows && Trim(column[later]).empty()) ++later;
    const bool blank = Trim(column[stop]).empty();
    if (blank && later > kMatrixEditorRows) return {};
    const std::string cell = "\"Point " + std::to_string(stop) + "\" of \"MC-" + std::to_string(n) + "\"";
    std::string text = blank ? cell + " is blank"
                             : cell + " holds \"" + Trim(column[stop]) + "\", which is no whole number a cell can hold";
    text += ", so the points end there";
    if (later <= kMatrixEditorRows)
        text += ": \"Point " + std::to_string(later) + "\" and the points after it are not saved";
    return text + ".";
}

bool SaveMatrixColumn(const std::string& market, int n, const std::vector<std::string>& lines, std::string* error) {
    const std::string folder = MatrixMarketFolder(market);
    if (folder.empty()) {
        std::string why = MatrixMarketNameProblem(market);
        if (why.empty()) why = "The market name \"" + market + "\" is refused.";
        Log().LogWarning("Matrix Cycles: " + why);
        if (error) *error = why;
        return false;
    }
    // The parent folder is made first, then the market's own folder in it.
    ForceFolder(MatrixMarketsFolder());
    ForceFolder(folder);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return platform::ReplaceFileContents(MatrixCycleFilePath(market, n), text, error);
}
