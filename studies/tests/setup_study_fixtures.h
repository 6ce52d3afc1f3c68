// setup_study_fixtures.h — what the tests of the range-contraction,
// reversal-bar and reversal-day studies share: charts from rows of open,
// high, low and close, an option store in a file of its own, and the hits
// of a scan.
#pragma once
#include "core/chart.h"
#include "core/qv_ini_file.h"
#include "core/tests/chart_fixtures.h"
#include "studies/study.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace setup_study_fixtures {

struct TOhlc {
    float o, h, l, c;
};

// Daily bars on weekdays, one a row.
inline std::unique_ptr<TChart> OhlcChart(const std::vector<TOhlc>& rows) {
    std::vector<TBar> bars = fixtures::Weekdays(fixtures::Day(2023, 2, 1), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        bars[i].Open = rows[i].o;
        bars[i].High = rows[i].h;
        bars[i].Low = rows[i].l;
        bars[i].Close = rows[i].c;
    }
    return TChart::CreateFromBars('D', 2, bars);
}

// [StudyOptions] of an ini file of its own, removed at the end.
class TStudyStoreFile {
public:
    TStudyStoreFile() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("qv_setup_study_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".ini");
        std::filesystem::remove(path_);
        store_ = std::make_unique<TQVIniFile>("StudyOptions", path_.string());
    }
    ~TStudyStoreFile() { std::filesystem::remove(path_); }
    TStudyStoreFile(const TStudyStoreFile&) = delete;
    TStudyStoreFile& operator=(const TStudyStoreFile&) = delete;

    TQVIniFile* get() const { return store_.get(); }
    void Set(const char* key, const char* value) const { store_->WriteString(key, value); }

private:
    std::filesystem::path path_;
    std::unique_ptr<TQVIniFile> store_;
};

// The hits of a scan over the whole chart as (bar, kind) pairs.
inline std::vector<std::pair<int32_t, int>> ScanHits(TStudy& study, const TChart& chart) {
    THits hits;
    study.Scan(chart, 1, chart.LastBarIndex(), hits);
    std::vector<std::pair<int32_t, int>> out;
    for (int i = 0; i < hits.Count(); ++i) out.emplace_back(hits.Item(i).Bar, hits.Item(i).Kind);
    return out;
}

}  // namespace setup_study_fixtures
