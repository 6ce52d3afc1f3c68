// bar_reader.cpp — the load modes over the market-data library, the vendor
// file lock and the result-code texts.
#include "core/bar_reader.h"

#include "common/bar_dates.h"
#include "common/civil_date.h"
#include "common/item_name.h"
#include "common/price_codes.h"
#include "core/bar_list.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/price_format.h"
#include "core/text_utils.h"
#include "platform/file_lookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

// Stands in where the program is built without the market-data library.
class TNoMarketSource final : public TMarketSource {
public:
    int32_t Open(const std::string&, const std::string&, const std::string&, TMarketOpenInfo&) override {
        return -12;
    }
    bool ReadBar(TMarketBar&) override { return false; }
    void Close() override {}
};

TMarketSource* g_source = nullptr;

// Longest texts the library takes for the data-type code, folder and file.
constexpr size_t kMaxVendor = 16;
constexpr size_t kMaxFolder = 254;
constexpr size_t kMaxFile = 60;

// Why no market could have traded the bar, or empty. A price a file does not
// hold reads as 0, so an open or close of 0, and a high and low both 0, are
// passed over rather than taken for a price outside the bar's range. (A price
// that is no number, or no price at all, never gets here: it is damage.)
std::string ImpossibleBarReason(const TBar& b) {
    if (b.High < b.Low) return "high below low";
    if (b.High == 0 && b.Low == 0) return {};
    for (float p : {b.Open, b.Close})
        if (p != 0 && (p < b.Low || p > b.High)) return "open or close outside high and low";
    return {};
}

// The name of a price file as the user is shown it: the file the source
// read, else the folder joined to the item's name as the user reads it.
std::string ShownFileName(const std::string& folder, const std::string& file, const std::string& opened) {
    if (!opened.empty()) return platform::NativeSeparators(opened);
    const std::string item = ShownItemName(file);
    return platform::NativeSeparators(folder.empty() ? item : folder + "\\" + item);
}

// Puts a warning about a price file in the log once in the program's run for
// each file and `kind`: the bars stay as read, the user learns why the chart
// looks as it does without being told again at each load.
void ReportFileOnce(const std::string& kind, const std::string& name,
                    const std::function<std::string(const std::string& name)>& text) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> told;
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (!told.emplace(kind, name).second) return;
    }
    Log().LogWarning(text(name));
}

// Where a file is damaged, as the user is told it.
std::string DamageText(const std::string& name, int32_t place, bool is_line) {
    return fmt::format("{}: the file is damaged at {} {}; no bar from there on is shown", name,
                       is_line ? "line" : "record", place);
}

void ReportImpossibleBars(const std::string& shown_name, const TBar& bar, const std::string& reason) {
    ReportFileOnce("impossible bars", shown_name, [&](const std::string& name) {
        return fmt::format("{}: the file holds impossible bars; the first is bar {} of {}: "
                           "open {}, high {}, low {}, close {} ({})",
                           name, bar.Number, FormatDatePattern("dd-mmm-yyyy", bar.Date), bar.Open, bar.High,
                           bar.Low, bar.Close, reason);
    });
}

// A price a line lacks shows the previous line's; the user learns which line.
void ReportShortPriceLine(const std::string& name, int32_t line) {
    ReportFileOnce("short price line", name, [&](const std::string& shown) {
        return fmt::format("{}: line {} lacks a price column; the price of the line before it is shown", shown,
                           line);
    });
}

// A price-format code the program cannot show prices in: the prices are
// shown in the code that suits their size, and the user learns why.
void ReportUnknownPriceCode(const std::string& shown_name, int32_t code, int32_t used) {
    ReportFileOnce("unknown price code", shown_name, [&](const std::string& name) {
        return fmt::format("{}: the file gives the price format code {}, which the program does not know; "
                           "its prices are shown in code {} instead",
                           name, code, used);
    });
}

// A price the reader could not read is shown as 0; the line tells the user
// where to mend the file.
void ReportUnreadablePrice(const std::string& shown_name, int32_t line) {
    ReportFileOnce("unreadable price", shown_name, [&](const std::string& name) {
        return fmt::format("{}: line {} holds a price that is no number; it is shown as 0", name, line);
    });
}

}  // namespace

// The market-data library's own source; defined beside the library binding,
// or here when the build has no library.
TMarketSource& LibraryMarketSource();
#ifndef QV_HAVE_QUOTELINK4
TMarketSource& LibraryMarketSource() {
    static TNoMarketSource none;
    return none;
}
#endif

TMarketSource& GetMarketSource() { return g_source ? *g_source : LibraryMarketSource(); }

void SetMarketSource(TMarketSource* source) { g_source = source; }

namespace {
std::string g_unopened_file;
// What the user is told about the last open that failed or found no bars,
// beyond the result code.
std::string g_open_problem;
}  // namespace

std::string UnopenedMarketFile() { return g_unopened_file; }
void ForgetUnopenedMarketFile() {
    g_unopened_file.clear();
    g_open_problem.clear();
}
std::string MarketOpenProblem() { return g_open_problem; }

void FillReadOptions(TMarketOpenInfo& info, bool day_session, bool evening_session, bool bars_per_day,
                     int32_t bars, int32_t extend_percent) {
    info.Bars = bars;
    info.DaySession = day_session ? 1 : 0;
    info.EveningSession = evening_session ? 1 : 0;
    info.BarsPerDay = bars_per_day ? 1 : 0;
    info.ExtendPercent = static_cast<uint8_t>(extend_percent & 0xFF);
}

void GetListReadOptions(const TBarList& list, TMarketOpenInfo& info) {
    const TBarListSettings& s = list.Settings();
    FillReadOptions(info, s.DaySession, s.EveningSession, s.BarsPerDay, s.Bars, s.ExtendPercent);
    info.LeaveUnendedLine = list.ReadingAgain();
}

int32_t ReadBarsIntoList(TBarList& list, const std::string& folder, const std::string& file, int32_t n,
                         double start_date, uint8_t load_mode, const std::string& vendor) {
    TMarketOpenInfo info;
    GetListReadOptions(list, info);
    return ReadMarketBars(list, folder, file, n, start_date, load_mode, info, vendor);
}

int32_t OpenMarketFile(const std::string& vendor, const std::string& folder, const std::string& file,
                       TMarketOpenInfo& info) {
    int32_t result;
    // A text cut to the library's buffer would name another file.
    if (vendor.size() > kMaxVendor || folder.size() > kMaxFolder || file.size() > kMaxFile) {
        result = -1;
    } else {
        result = GetMarketSource().Open(vendor, folder, file, info);
    }
    g_unopened_file.clear();
    g_open_problem.clear();
    // Only the file the library names: the folder joined to the item's name
    // is no file, and a line naming it would send the user looking for it.
    if (result == -2) g_unopened_file = GetMarketSource().UnopenedFile();
    // Damage the source mended on the way goes to the log as other damage
    // does. Each mend is told: the next open finds the file whole and has
    // nothing to tell, so a notice that comes again is damage come again.
    if (const std::string notice = GetMarketSource().OpenNotice(); !notice.empty()) Log().LogWarning(notice);
    if (result < 0) {
        g_open_problem = GetMarketSource().OpenFailureText();
    } else if (result == 0) {
        // No bars is neither a missing file nor a damaged one, unless the
        // damage came before the first bar.
        const std::string name = ShownFileName(folder, file, GetMarketSource().OpenedFile());
        bool is_line = false;
        const int32_t place = GetMarketSource().DamagedPlace(is_line);
        g_open_problem = place > 0 ? DamageText(name, place, is_line) : "The data file holds no bars: " + name;
    }
    if (info.PriceType == -10) info.PriceType = 32;
    if (result < 0) info.Periodicity = 0;
    info.Ticks = info.Periodicity == 'T';
    if (info.Ticks) info.Periodicity = 'I';
    return result;
}

namespace {

// ReadMarketBars over at most `limit` of the file's bars.
int32_t ReadMarketBarsUpTo(TBarList& list, const std::string& folder, const std::string& file, int32_t n_asked,
                           double start_date, uint8_t load_mode, TMarketOpenInfo& info, const std::string& vendor,
                           int32_t limit) {
    double factor = 1.0;
    bool scaled = false;
    g_unopened_file.clear();
    g_open_problem.clear();
    TVendorFileLock lock;
    if (LockVendorFile(vendor, folder, file, lock) && lock.Handle() < 0) {
        const std::string stored = folder + "\\" + VendorFileName(vendor, file);
        std::error_code ec;
        const bool exists =
            std::filesystem::exists(platform::ResolvePathNoCase(platform::NativeSeparators(stored)), ec);
        g_open_problem = ShownFileName(folder, VendorFileName(vendor, file), {}) +
                         (exists ? ": another program is writing the file and holds it; it could not be read"
                                 : ": the file is missing or cannot be read");
        return -1;
    }

    TMarketSource& source = GetMarketSource();
    const int32_t opened = OpenMarketFile(vendor, folder, file, info);
    const int32_t count = std::min(opened, limit);
    if (count <= 0) {
        // The library keeps a failed reader until it is closed; close it now.
        source.Close();
        return count;
    }
    if (info.PriceType == 15) {
        factor = 100.0;
        scaled = true;
        info.PriceType = 3;
    }
    list.ClearBars();
    list.SetFormat(static_cast<char>(info.Periodicity), info.PriceType);
    const std::string shown_name = ShownFileName(folder, file, source.OpenedFile());
    if (const int32_t line = source.UnreadablePriceLine(); line > 0) ReportUnreadablePrice(shown_name, line);
    if (const int32_t line = source.ShortPriceLine(); line > 0) ReportShortPriceLine(shown_name, line);

    // A count of 0 or less sets no limit: the loop below stops only when the
    // added bars reach n, so mode 0 then reads every bar of the file (and
    // modes 1 and 2, whose start lies beyond the file, none).
    const int32_t n = std::min(count, n_asked);
    int64_t start = 0;
    bool taking = true;
    switch (load_mode) {
    case 0: start = 1; break;
    case 1: start = int64_t{count} - n + 1; break;
    case 2:
        start = int64_t{count} - n + 1;
        taking = false;
        break;
    default: start = 0;
    }
    const int32_t room = n > 0 ? n : count;
    list.ReserveBars(room + std::min(room, kMaxFutureBars));

    int32_t added = 0;
    bool impossible_reported = false;
    TMarketBar rec;
    TBar bar;
    civil::TBarDateOrder order;
    order.TakeAnyOrder(info.Ticks);
    int32_t damaged_at = 0;  // the bar that ended the bars, when the source does not say
    int32_t good = 0;        // bars read before the end or the damage
    float largest_high = 0;  // of the bars taken
    for (int32_t i = 1; i <= count; ++i) {
        if (!source.ReadBar(rec)) break;
        if (scaled) {
            rec.Open = static_cast<float>(rec.Open * factor);
            rec.High = static_cast<float>(rec.High * factor);
            rec.Low = static_cast<float>(rec.Low * factor);
            rec.Close = static_cast<float>(rec.Close * factor);
        }
        // A date that is no date, one before the bar ahead of it, or a price
        // that is no price (as shown, scaled) is damage: the bars end there.
        if (!civil::HasBarNumbers(rec) || !order.Accept(rec.Date)) {
            damaged_at = i;
            break;
        }
        ++good;
        bar.Date = rec.Date;
        bool rounded = false;
        if (!taking) {
            SetBarNumberRoundTime(bar, 1);
            rounded = true;
            if (bar.Date >= start_date && i >= start) {
                taking = true;
                start = i;
            }
        }
        if (taking && i >= start) {
            ++added;
            if (!rounded) SetBarNumberRoundTime(bar, added);
            bar.Number = added;
            bar.Open = rec.Open;
            bar.High = rec.High;
            bar.Low = rec.Low;
            bar.Close = rec.Close;
            bar.Volume = rec.Volume;
            bar.OpenInterest = rec.OpenInterest;
            list.AddBar(bar);
            largest_high = std::max(largest_high, bar.High);
            if (!impossible_reported) {
                const std::string reason = ImpossibleBarReason(bar);
                if (!reason.empty()) {
                    ReportImpossibleBars(shown_name, bar, reason);
                    impossible_reported = true;
                }
            }
            if (added == n) break;
        }
    }
    bool is_line = false;
    int32_t place = source.DamagedPlace(is_line);
    if (place <= 0) place = damaged_at;
    // The last bars asked for lay past the damage: the last ones before it
    // are shown instead, read again now that their number is known.
    const bool read_again = place > 0 && good < count && added < std::min(good, n_asked) &&
                            (load_mode == 1 || load_mode == 2) && limit == std::numeric_limits<int32_t>::max() &&
                            good > 0;
    if (place > 0 && added == 0 && !read_again) {
        // Damage before any bar is why the file shows none: the one who
        // opened it tells that, in place of a file that cannot be opened.
        g_open_problem = DamageText(shown_name, place, is_line);
    } else if (place > 0) {
        ReportFileOnce("damaged", shown_name,
                       [&](const std::string& name) { return DamageText(name, place, is_line); });
    }
    if (added > 0 && !IsKnownPriceType(info.PriceType)) {
        const int32_t used = pricecode::ForLargestPrice(largest_high);
        ReportUnknownPriceCode(shown_name, info.PriceType, used);
        info.PriceType = used;
        list.SetFormat(static_cast<char>(info.Periodicity), used);
    }
    source.Close();
    if (read_again) return ReadMarketBarsUpTo(list, folder, file, n_asked, start_date, load_mode, info, vendor, good);
    return added;
}

}  // namespace

int32_t ReadMarketBars(TBarList& list, const std::string& folder, const std::string& file, int32_t n_asked,
                       double start_date, uint8_t load_mode, TMarketOpenInfo& info, const std::string& vendor) {
    return ReadMarketBarsUpTo(list, folder, file, n_asked, start_date, load_mode, info, vendor,
                              std::numeric_limits<int32_t>::max());
}

TVendorFileLock::~TVendorFileLock() { Release(); }

void TVendorFileLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string VendorFileName(const std::string& vendor, const std::string& file) {
    return UpperCase(vendor) == "QLK" ? file + ".csv" : file;
}

bool LockVendorFile(const std::string& vendor, const std::string& folder, const std::string& file,
                    TVendorFileLock& lock, int retry_ms) {
    const std::string code = UpperCase(vendor);
    if (code != "QLK" && code != "QVI") return false;
    const std::string stored = folder + "\\" + VendorFileName(vendor, file);
    const std::string path = platform::ResolvePathNoCase(platform::NativeSeparators(stored)).string();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A shared lock on the whole file keeps writers out while we read.
            struct flock fl {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
                lock.Adopt(fd);
                return true;
            }
            ::close(fd);
        }
        if (attempt < 5) std::this_thread::sleep_for(std::chrono::milliseconds(retry_ms));
    }
    lock.Release();
    return true;
}

std::string MarketErrorText(int32_t code) {
    static const char* const kTexts[] = {
        "Successful",         "Invalid Param",       "Can't access data file", "File Already Open",
        "Mem Alloc Failed",   "File Read",           "File Write",             "File Seek",
        "File Exists",        "Invalid Path",        "File Not Found",         "Record Not Found",
        "Object Not Created", "Function Undefined",  "StackUnderflow",         "Item List Full",
        "No Graphics Found",  "No Fonts Found",      "Charts Uninitialized",   "Max Lines Exceeded",
        "Max Grids Exceeded", "Truncated Match Found"};
    const uint32_t low = static_cast<uint32_t>(-static_cast<int64_t>(code)) & 0xFFu;
    return low <= 21 ? kTexts[low] : "Unknown";
}
