// auto_update.h — re-reading a file chart's bars on a timer. Another program
// may be writing the data file at that moment, so the update waits until the
// file has stopped changing: its size and modification time are the same at
// two looks in a row and no other open of it holds a lock. A file that stays
// busy is retried once a second up to five times; then the update gives up
// with one error line and starts again from nothing at the next tick.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class TChart;

// Size and modification time of a file at one look.
struct TFileLook {
    bool exists = false;
    uintmax_t size = 0;
    int64_t modified_ns = 0;
    bool operator==(const TFileLook&) const = default;
};

TFileLook LookAtFile(const std::filesystem::path& path);
// True when another open of the file holds a lock that keeps readers out
// (a writer at work); false also when the file cannot be opened.
bool FileLockedByWriter(const std::filesystem::path& path);

// The data file whose quiet the update waits for: for "QLK" the folder's
// file with ".csv" appended, for other vendors the folder's file itself when
// that is a file, or the file of that name with any extension but ".inf"
// (text formats); empty when the chart's data is no single file (database
// folders), which needs no wait.
std::filesystem::path FileToWatch(const std::string& vendor, const std::string& folder, const std::string& file);

class TAutoUpdate {
public:
    static constexpr int kMaxRetries = 5;
    enum class TStep {
        kReload,   // quiet: read the bars again
        kRetry,    // still changing or locked: look again a second later
        kGiveUp,   // busy five times in a row (the error is logged)
    };

    static constexpr int kMaxFrequency = 9999;
    bool On = false;
    int Frequency = 10;   // units between updates, 1 to 9999
    int Interval = 1;     // the unit in seconds: 1 or 60
    int RetryCount = 0;

    // The timer's period in milliseconds, from the count and unit held to
    // what the options dialog offers: never 0, and never past an int.
    int TimerMs() const {
        const int frequency = Frequency < 1 ? 1 : Frequency > kMaxFrequency ? kMaxFrequency : Frequency;
        return frequency * (Interval == 60 ? 60 : 1) * 1000;
    }

    // Takes a look at the file without deciding (when the timer starts and
    // after each reload), so an unchanged file reloads at the next tick.
    void Prime(const std::filesystem::path& file);
    // One test of the file; an empty path always reloads.
    TStep Check(const std::filesystem::path& file);
    // One automatic update of the chart: the test, then on kReload the
    // chart's bars read again with its stored request. `reloaded` tells
    // whether bars were read; when not, the chart keeps its bars and the
    // log has one line saying why (once for a run of failed reloads).
    TStep UpdateChart(TChart& chart, bool& reloaded);

private:
    std::filesystem::path file_;
    TFileLook look_;
    bool reload_failing_ = false;
};
