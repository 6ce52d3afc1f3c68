// auto_update.h — re-reading a file chart's bars on a timer. The update
// reads the data file unless another program has it open for writing at that
// moment; a price file another program appends to now and then is read
// between its writes (the text readers leave a last line without its end for
// the next update). A file that stays busy is retried once a second up to
// five times; then the update gives up with one error line and starts again
// from nothing at the next tick.
#pragma once
#include <filesystem>
#include <string>

class TChart;

// The update's test of the file: true while some program has it open for
// writing, and when it cannot be opened for reading at all. Where the system
// answers the first exactly (a read lease is refused while a writer has the
// file open), that answer counts; where no lease can be taken (a file of
// another user, a file system without leases), a lock another open holds on
// the file is taken as the sign of a writer.
bool FileInUseByWriter(const std::filesystem::path& path);
// The lock test alone: true when another open of the file holds a lock
// (a byte-range lock or a whole-file lock) that keeps readers out; false
// also when the file cannot be opened.
bool FileLockedByWriter(const std::filesystem::path& path);

// The data file the update tests before it reads: for "QLK" the folder's
// file with ".csv" appended, for other vendors the folder's file itself when
// that is a file, or the file of that name with any extension but ".inf"
// (text formats); empty when the chart's data is no single file (database
// folders), which needs no test.
std::filesystem::path FileToWatch(const std::string& vendor, const std::string& folder, const std::string& file);

class TAutoUpdate {
public:
    static constexpr int kMaxRetries = 5;
    enum class TStep {
        kReload,   // no writer at work: read the bars again
        kRetry,    // open for writing elsewhere: look again a second later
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

    // One test of the file; an empty path always reloads.
    TStep Check(const std::filesystem::path& file);
    // One automatic update of the chart: the test, then on kReload the
    // chart's bars read again with its stored request. `reloaded` tells
    // whether bars were read; when not, the chart keeps its bars and the
    // log has one line saying why (once for a run of failed reloads).
    TStep UpdateChart(TChart& chart, bool& reloaded);

private:
    bool reload_failing_ = false;
};
