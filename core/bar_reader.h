// bar_reader.h — reading a chart's price history through the market-data
// library: open the file for a data-type code, take the bars one by one into
// a bar list according to a load mode, close it. Also the texts of the
// libraries' result codes.
// The library is reached through TMarketSource so that the load modes can be
// driven from memory in tests; the program's source is the market-data
// library itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TBarList;

// What the reader hands in to and reads back from an open.
struct TMarketOpenInfo {
    // Before: the tick-bar options (only the tick-file reader reads them).
    int32_t Bars = 0;
    uint8_t DaySession = 0;
    uint8_t EveningSession = 0;
    uint8_t BarsPerDay = 0;
    uint8_t ExtendPercent = 0;
    // Before: a text file's last line without its end is left out while it
    // may still be growing (the file of a chart already shown, which another
    // program may be writing).
    bool LeaveUnendedLine = false;
    // After: what the file reports.
    int32_t PriceType = 0;
    int32_t BarCount = 0;
    int32_t Periodicity = 0;   // a character code
    bool Ticks = false;        // the file's letter was "T": its bars keep the order they come in
};

struct TMarketBar {
    double Date = 0;
    float Open = 0, High = 0, Low = 0, Close = 0, Volume = 0, OpenInterest = 0;
};

class TMarketSource {
public:
    virtual ~TMarketSource() = default;
    // The bar count (0 or more) or a negative result code.
    virtual int32_t Open(const std::string& vendor, const std::string& folder, const std::string& file,
                         TMarketOpenInfo& info) = 0;
    virtual bool ReadBar(TMarketBar& bar) = 0;
    // The line of the open file (from 1) of the first bar with a price that
    // was no number and reads as 0; 0 for none.
    virtual int32_t UnreadablePriceLine() { return 0; }
    // The line (from 1) of the first bar lacking a price column, which shows
    // the previous line's price; 0 for none.
    virtual int32_t ShortPriceLine() { return 0; }
    // Where the open file is damaged (its bars end there): the record, or the
    // line when `is_line` is set, counted from 1; 0 for none.
    virtual int32_t DamagedPlace(bool& is_line) {
        is_line = false;
        return 0;
    }
    virtual void Close() = 0;
    // After an open that gave -2: the file of the item that could not be
    // opened, when the source can say; else empty.
    virtual std::string UnopenedFile() const { return {}; }
    // While an item is open: its data file, when the source can say.
    virtual std::string OpenedFile() const { return {}; }
    // After a failed open: the source's own words for why (a security another
    // program holds); empty when the result code says all.
    virtual std::string OpenFailureText() const { return {}; }
    // After an open: the source's words about damage it got past on the way
    // (a folder mended as it was opened); empty when there was none.
    virtual std::string OpenNotice() const { return {}; }
};

// The source the bar reader uses: the one set, else the market-data library
// (or, in a build without it, a source whose opens give -12).
TMarketSource& GetMarketSource();
// The caller keeps ownership; nullptr goes back to the library.
void SetMarketSource(TMarketSource* source);

// The file the last open of a market file could not open, so that a log line
// names it (for a folder of many items, the item's data file, not the folder
// or the item): the source's answer, else the folder and file asked for.
// Empty when that open succeeded or failed for another reason, or after
// ForgetUnopenedMarketFile.
std::string UnopenedMarketFile();
void ForgetUnopenedMarketFile();

// What the user is told about the last open of a market file beyond its
// result code: the source's own words for a failed open (a security another
// program holds, a file that holds no bar), or, for an open that found no
// bars, that the file holds none or is damaged before its first, naming the
// file. Empty after ForgetUnopenedMarketFile and when the code says all.
std::string MarketOpenProblem();

// Bars put into the list, 0 for a file without bars, or a negative code
// (from the open, or -1 when the file lock could not be had).
int32_t ReadBarsIntoList(TBarList& list, const std::string& folder, const std::string& file, int32_t n,
                         double start_date, uint8_t load_mode, const std::string& vendor);
int32_t ReadMarketBars(TBarList& list, const std::string& folder, const std::string& file, int32_t n,
                       double start_date, uint8_t load_mode, TMarketOpenInfo& info,
                       const std::string& vendor);
void FillReadOptions(TMarketOpenInfo& info, bool day_session, bool evening_session, bool bars_per_day,
                     int32_t bars, int32_t extend_percent);
void GetListReadOptions(const TBarList& list, TMarketOpenInfo& info);
int32_t OpenMarketFile(const std::string& vendor, const std::string& folder, const std::string& file,
                       TMarketOpenInfo& info);

// Files that other programs write while a chart is open ("QLK", "QVI") are
// locked against writers while they are read.
class TVendorFileLock {
public:
    TVendorFileLock() = default;
    ~TVendorFileLock();
    TVendorFileLock(const TVendorFileLock&) = delete;
    TVendorFileLock& operator=(const TVendorFileLock&) = delete;
    int Handle() const { return fd_; }
    void Release();
    void Adopt(int fd) { Release(); fd_ = fd; }
private:
    int fd_ = -1;
};
// Whether the data type needs a lock; when it does, `lock` holds the file
// (its handle negative when every try failed). `retry_ms` is the wait between
// the five tries.
bool LockVendorFile(const std::string& vendor, const std::string& folder, const std::string& file,
                    TVendorFileLock& lock, int retry_ms = 500);
// The name in the folder of the file a locked data type reads: "QLK" adds
// ".csv" to the item's name.
std::string VendorFileName(const std::string& vendor, const std::string& file);

// Text of a library result code, by the low byte of its negation.
std::string MarketErrorText(int32_t code);
