// holidays.cpp — see holidays.h.
#include "core/holidays.h"

#include "common/civil_date.h"
#include "common/utf8_text.h"
#include "core/folders.h"
#include "core/prompt.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A holiday file is a few hundred short lines; one far larger is not ours.
constexpr std::uintmax_t kMaxHolidayBytes = 4u * 1024u * 1024u;

THolidayList global_holidays;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A blank line has no first character to keep; without this return substr would get npos as
    // its start and throw.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

THolidayList::THolidayList(const std::string& file_path) {
    const auto found = platform::FindPathNoCase(fs::path(file_path));
    if (!found) return;
    std::error_code ec;
    // Folders and other non-files are refused, and so is a file whose size cannot be read.
    if (!fs::is_regular_file(*found, ec) || fs::file_size(*found, ec) > kMaxHolidayBytes || ec) return;
    std::ifstream in(*found, std::ios::binary);
    if (!SkipUtf8ByteOrderMark(in)) return;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty()) lines_.push_back(line);
    }
    // getline stops the same way at the end of the file and on a read error. After an error the
    // partial list is dropped and loaded_ stays false, whereas an empty file counts as loaded.
    if (in.bad()) {
        lines_.clear();
        return;
    }
    std::sort(lines_.begin(), lines_.end());
    loaded_ = true;
}

bool THolidayList::IsHoliday(double date_time) const {
    // Infinite, NaN and far-off values are turned away before the calendar conversion. As an
    // example of the key built below, 45000 is 15 March 2023 and gives "20230315".
    if (lines_.empty() || !std::isfinite(date_time) || std::fabs(date_time) > 3e6) return false;
    const auto ymd = civil::YmdFromSerial(date_time);
    char key[16];
    std::snprintf(key, sizeof key, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
    // Digits have no case, so a plain ordering matches the comparison without regard to case.
    return std::binary_search(lines_.begin(), lines_.end(), std::string(key));
}

std::string GetHolidaysPath() {
    const std::string exe = GetExeFolder();
    if (exe.empty()) return "Holidays.Qv";
    // The folder ends in "/", so the first parent_path only drops the separator and the second
    // drops the folder: "/qv/bin/" becomes "/qv/bin", then "/qv".
    fs::path above = fs::path(exe).parent_path().parent_path();
    return platform::ResolvePathNoCase(above / "Holidays.Qv").string();
}

const THolidayList& Holidays() { return global_holidays; }

void LoadHolidays() {
    // The whole list is replaced, so a failed reload also clears the holidays loaded earlier.
    global_holidays = THolidayList(GetHolidaysPath());
    if (!global_holidays.Loaded()) CurrentPrompt().ShowMessage("Unable to load Holidays file.", "");
}
