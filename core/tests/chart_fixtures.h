// chart_fixtures.h — small builders of bars, holiday lists and an in-memory
// market source for the chart model's tests.
#pragma once
#include "common/civil_date.h"
#include "core/bar.h"
#include "core/bar_reader.h"
#include "core/holiday_check.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fixtures {

inline double Day(int y, int m, int d) { return static_cast<double>(civil::SerialFromYmd(y, m, d)); }
inline double At(int y, int m, int d, int h, int n, int s = 0, int ms = 0) {
    return Day(y, m, d) + civil::SerialTime(h, n, s, ms);
}

inline TBar Bar(double date, float o, float h, float l, float c, float v = 0, float oi = 0) {
    TBar b;
    b.Date = date;
    b.Open = o;
    b.High = h;
    b.Low = l;
    b.Close = c;
    b.Volume = v;
    b.OpenInterest = oi;
    return b;
}

// Weekday bars from `first` on, prices rising by `step` a bar.
inline std::vector<TBar> Weekdays(double first, int count, float base = 100, float step = 1) {
    std::vector<TBar> out;
    for (double d = first; static_cast<int>(out.size()) < count; d += 1) {
        const int dow = civil::DayOfWeek(d);
        if (dow == 1 || dow == 7) continue;
        const float p = base + step * static_cast<float>(out.size());
        out.push_back(Bar(d, p, p + 2, p - 1, p + 1, 10, 5));
    }
    return out;
}

class THolidays : public THolidayCheck {
public:
    THolidays(std::initializer_list<double> days) {
        for (double d : days) days_.insert(static_cast<long long>(d));
    }
    bool IsHoliday(double t) const override { return days_.count(static_cast<long long>(std::trunc(t))) > 0; }
private:
    std::set<long long> days_;
};

// Files of bars kept in memory, opened by file name.
struct TMemoryFile {
    std::vector<TMarketBar> bars;
    int32_t price_type = 2;
    char periodicity = 'D';
    int32_t announced = -1;      // bar count reported; -1: the real one
    int32_t open_result = 0;     // a negative code makes the open fail
    std::string path;            // the data file the source names, "" for none
    std::string failure_text;    // the source's words for a failed open
};

class TMemorySource : public TMarketSource {
public:
    std::map<std::string, TMemoryFile> files;
    int opens = 0, closes = 0;
    TMarketOpenInfo last_info;

    int32_t Open(const std::string&, const std::string&, const std::string& file, TMarketOpenInfo& info) override {
        ++opens;
        last_info = info;
        auto it = files.find(file);
        if (it == files.end()) return -10;
        current_ = &it->second;
        pos_ = 0;
        if (current_->open_result < 0) return current_->open_result;
        info.PriceType = current_->price_type;
        info.Periodicity = current_->periodicity;
        info.BarCount = current_->announced >= 0 ? current_->announced : static_cast<int32_t>(current_->bars.size());
        return info.BarCount;
    }
    bool ReadBar(TMarketBar& bar) override {
        if (!current_ || pos_ >= current_->bars.size()) return false;
        bar = current_->bars[pos_++];
        return true;
    }
    std::string OpenedFile() const override { return current_ ? current_->path : std::string(); }
    std::string OpenFailureText() const override { return current_ ? current_->failure_text : std::string(); }
    void Close() override {
        ++closes;
        current_ = nullptr;
    }

private:
    TMemoryFile* current_ = nullptr;
    size_t pos_ = 0;
};

inline TMarketBar MarketBar(const TBar& b) {
    TMarketBar m;
    m.Date = b.Date;
    m.Open = b.Open;
    m.High = b.High;
    m.Low = b.Low;
    m.Close = b.Close;
    m.Volume = b.Volume;
    m.OpenInterest = b.OpenInterest;
    return m;
}

inline TMemoryFile FileOf(const std::vector<TBar>& bars, int32_t price_type = 2, char periodicity = 'D') {
    TMemoryFile f;
    for (const auto& b : bars) f.bars.push_back(MarketBar(b));
    f.price_type = price_type;
    f.periodicity = periodicity;
    return f;
}

// Installs a market source for the life of a test.
class TSourceScope {
public:
    explicit TSourceScope(TMarketSource* s) { SetMarketSource(s); }
    ~TSourceScope() { SetMarketSource(nullptr); }
};

}  // namespace fixtures
