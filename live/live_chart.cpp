// live_chart.cpp — see live_chart.h.
#include "live/live_chart.h"

#include "core/chart_rec.h"
#include "core/text_utils.h"

#include <cctype>
#include <charconv>

// Holds what live charts share whatever their feed: the constructor stores the request's texts,
// Title builds the chart's name from them, and CreateRecord makes the record under that name once
// a subclass has had its request accepted.
TChartLive::TChartLive(std::string symbol, std::string interval_text, bool all_sessions, char interval_letter)
    : symbol_(std::move(symbol)),
      interval_text_(std::move(interval_text)),
      all_sessions_(all_sessions),
      interval_letter_(interval_letter) {}

std::string TChartLive::Title(char letter) const {
    std::string title = symbol_ + "-";
    if (letter == 'I') title += interval_text_ + " min";
    else if (!interval_text_.empty()) title += interval_text_.front();
    return title;
}

void TChartLive::CreateRecord(const std::string& vendor) {
    rec_ = std::make_unique<TChartRec>(TChartRec::Create(Title(interval_letter_), interval_letter_, symbol_,
                                                         interval_text_, all_sessions_, vendor));
}

int LiveLeadingNumber(const std::string& text, int fallback) {
    const std::string t = Trim(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Parsing stops at the first character that is no digit, so "15 mins" gives 15. A text such as
    // "mins", or a number too large for int, gives the fallback.
    if (ec != std::errc() || end == t.data()) return fallback;
    return value;
}
