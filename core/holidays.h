// holidays.h — the exchange holidays of Holidays.Qv, skipped when the chart
// model works out future bar dates. The file holds one date a line as
// "yyyymmdd"; lines are trimmed, blank ones dropped and the rest sorted on
// load, so lookups by bisection find every date whatever order the file has.
#pragma once
#include <string>
#include <vector>

class THolidayList {
public:
    THolidayList() = default;
    // Loads the file's lines; a file that cannot be read leaves the list empty.
    explicit THolidayList(const std::string& file_path);

    bool Loaded() const { return loaded_; }
    // True when the date (days since 30 Dec 1899; the time of day is ignored) is listed.
    bool IsHoliday(double date_time) const;
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    bool loaded_ = false;
};

// Where the program's holiday file lives: the folder above the program's
// folder (the base folder for a program in its bin folder).
std::string GetHolidaysPath();

// The program-wide list.
const THolidayList& Holidays();
// Loads the program-wide list from GetHolidaysPath(); when the file cannot be
// read the user is told "Unable to load Holidays file." and no day is a holiday.
void LoadHolidays();
