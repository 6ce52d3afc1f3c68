// demo_ratio_sets.cpp — see demo_ratio_sets.h.
#include "tools/demo_ratio_sets.h"

#include "core/counts_list.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "platform/private_profile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// Chooses which default list of the tools a section is filled from. The last three kinds hold
// whole-number counts and go through LoadCounts; the others hold ratios and go through LoadRatios.
enum class TDemoSetKind { kProjection, kProjection236, kInternal, kLongLine, kTimeCounts, kTradingDayCounts,
                          kPriceCounts };

struct TDemoSetRow {
    const char* section;
    TDemoSetKind kind;
};

// The sections the drawing tools read their rows from.
constexpr TDemoSetRow kDemoSets[] = {
    {"FibPriceRetRatios", TDemoSetKind::kProjection},
    {"FibPriceAppRatios", TDemoSetKind::kProjection},
    {"FibPriceExpRatios", TDemoSetKind::kProjection},
    {"AUTOFibPriceRetRatios", TDemoSetKind::kProjection},
    {"AUTOFibPriceAppRatios", TDemoSetKind::kProjection},
    {"CombinedFibPriceRetRatios", TDemoSetKind::kProjection},
    {"CombinedFibPriceAppRatios", TDemoSetKind::kProjection},
    {"FibWave2RetW1", TDemoSetKind::kProjection},
    {"FibWave3AppW1", TDemoSetKind::kProjection},
    {"FibWave3RetW2", TDemoSetKind::kProjection},
    {"FibWave4AppW2", TDemoSetKind::kProjection},
    {"FibWave4RetW3", TDemoSetKind::kProjection},
    {"FibWave4RetW1_3", TDemoSetKind::kProjection236},
    {"FibWave5AppW1", TDemoSetKind::kProjection},
    {"FibWave5AppW1_3", TDemoSetKind::kProjection},
    {"FibWave5RetW4", TDemoSetKind::kProjection},
    {"FibWave3_5RetW2", TDemoSetKind::kProjection},
    {"FibWaveCAppWA", TDemoSetKind::kProjection},
    {"FibWaveCRetWB", TDemoSetKind::kProjection},
    {"FibWaveGartleyAppWA", TDemoSetKind::kProjection},
    {"FibWaveGartleyRetWB", TDemoSetKind::kProjection},
    {"FibWaveGartleyRet", TDemoSetKind::kProjection},
    {"Time2Ratios", TDemoSetKind::kInternal},
    {"CombinedFibTime2Ratios", TDemoSetKind::kInternal},
    {"Time3Ratios", TDemoSetKind::kLongLine},
    {"CombinedFibTime3Ratios", TDemoSetKind::kLongLine},
    {"CDTimeCounts", TDemoSetKind::kTimeCounts},
    {"TDTimeCounts", TDemoSetKind::kTradingDayCounts},
    {"PriceCounts", TDemoSetKind::kPriceCounts},
};

// Compares within half a thousandth, because ratios are floats and need not equal these constants
// bit for bit: 0.6184 is 0.0004 from 0.618 and is ticked, while 0.786 is near none of them and
// stays unticked.
bool UsualRatio(float ratio) {
    constexpr float kUsual[] = {0.382f, 0.5f, 0.618f, 1, 1.272f, 1.618f, 2.618f};
    return std::any_of(std::begin(kUsual), std::end(kUsual), [&](float u) { return std::fabs(ratio - u) < 0.0005f; });
}

// Counts are whole numbers, so an exact match will do: 55 is ticked, 56 is not.
bool UsualCount(int32_t count) {
    constexpr int32_t kUsual[] = {13, 21, 34, 55, 89, 144};
    return std::find(std::begin(kUsual), std::end(kUsual), count) != std::end(kUsual);
}

// The default branch serves kProjection, but a count kind would land there too and get ratio rows,
// so callers ask IsCountSet first.
TRatioList LoadRatios(const TDemoSetRow& set) {
    switch (set.kind) {
    case TDemoSetKind::kProjection236: return TRatioList::CreateProjectionSet236(set.section);
    case TDemoSetKind::kInternal: return TRatioList::CreateInternalSet(set.section);
    case TDemoSetKind::kLongLine: return TRatioList::CreateLongLineSet(set.section);
    default: return TRatioList::CreateProjectionSet(set.section);
    }
}

// Expects one of the three count kinds; the default branch stands for kPriceCounts and would take
// a ratio kind without complaint.
TCountsList LoadCounts(TDemoSetKind kind) {
    switch (kind) {
    case TDemoSetKind::kTimeCounts: return TCountsList::CreateTimeCounts();
    case TDemoSetKind::kTradingDayCounts: return TCountsList::CreateTradingDayCounts();
    default: return TCountsList::CreatePriceCounts();
    }
}

// Has to name each count kind: a new one left out here would be loaded as a projection set by
// LoadRatios.
bool IsCountSet(TDemoSetKind kind) {
    return kind == TDemoSetKind::kTimeCounts || kind == TDemoSetKind::kTradingDayCounts ||
           kind == TDemoSetKind::kPriceCounts;
}

}  // namespace

std::vector<std::string> WriteDemoRatioSets() {
    const TQvDeskIni desk;
    const TIniFile file(desk.Path());
    // Every missing section's rows are read first, while the file is still
    // short, then written, each section in one access.
    std::vector<std::pair<const char*, std::vector<platform::ProfileEntry>>> missing;
    for (const TDemoSetRow& set : kDemoSets) {
        // A section counts as missing when it reads back without entries, so existing rows are
        // left alone, whatever their ticks.
        if (!file.ReadSection(set.section).empty()) continue;
        // The tools' own default rows, read as they read them, with the usual
        // ones ticked, written as their savers write them.
        std::vector<platform::ProfileEntry>& rows = missing.emplace_back().second;
        // Keeping the bare pointer is enough, since the names are string literals in kDemoSets and
        // outlive this call.
        missing.back().first = set.section;
        // The key is built before emplace_back adds its row, so an empty list gives "R1", the next
        // call "R2", and the numbers run without gaps.
        auto key = [&] { return "R" + std::to_string(rows.size() + 1); };
        if (IsCountSet(set.kind)) {
            const TCountsList counts = LoadCounts(set.kind);
            for (int i = 0; i < counts.Count(); ++i)
                rows.emplace_back(key(), FormatCountEntry(UsualCount(counts.Row(i).Count), counts.Row(i).Count));
        } else {
            const TRatioList ratios = LoadRatios(set);
            for (int i = 0; i < ratios.Count(); ++i)
                rows.emplace_back(key(), FormatRatioEntry(UsualRatio(ratios.Row(i).Ratio), ratios.Row(i).Ratio));
        }
    }
    std::vector<std::string> written;
    for (const auto& [section, rows] : missing) {
        // A failure stops the run here. Sections written in earlier turns remain in the file, and
        // the caller gets the exception instead of a list.
        if (!platform::WriteProfileStrings(desk.Path(), section, rows))
            throw std::runtime_error("Unable to write the settings file " + desk.Path());
        written.push_back(section);
    }
    return written;
}
