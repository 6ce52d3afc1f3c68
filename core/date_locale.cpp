// date_locale.cpp — see date_locale.h.
#include "core/date_locale.h"

#include <atomic>

namespace {

// The function-local static is built on first use, so a caller that runs before any install gets
// the English defaults.
TDateLocale& Installed() {
    static TDateLocale locale;
    return locale;
}

template <size_t N>
void Fill(std::array<std::string, N>& into, const std::array<std::string, N>& from) {
    for (size_t i = 0; i < N; ++i)
        if (!from[i].empty()) into[i] = from[i];
}

std::atomic<unsigned> g_generation{1};

}  // namespace

unsigned DateLocaleGeneration() { return g_generation.load(); }

// Hands out the one shared object, so a reference kept by a caller shows the new values after the
// next install.
const TDateLocale& CurrentDateLocale() { return Installed(); }

void SetDateLocale(const TDateLocale& locale) {
    TDateLocale merged;  // English wherever the new values leave a gap
    if (!locale.ShortDateFormat.empty()) merged.ShortDateFormat = locale.ShortDateFormat;
    Fill(merged.LongMonthNames, locale.LongMonthNames);
    Fill(merged.ShortMonthNames, locale.ShortMonthNames);
    Fill(merged.LongDayNames, locale.LongDayNames);
    Fill(merged.ShortDayNames, locale.ShortDayNames);
    Installed() = merged;
    // Raised after the values are in place, so texts kept under the old number are worked out
    // again.
    ++g_generation;
}
