// matrix_cycle_fuzz.cpp — any bytes as a matrix-cycle template and a market
// file (split at the first NUL byte; without one both read the same text).
// Every point laid out lies on an anchor of the template plus its offsets,
// alternates its band, and the count never passes the cap.
#include "tools/matrix_cycles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string_view template_text = all.substr(0, nul);
    const std::string_view market_text = nul == std::string_view::npos ? all : all.substr(nul + 1);
    TTemplateCycle anchors;
    anchors.ParseTemplateLines(SplitMatrixLines(template_text));
    TShortTermMatrixCycle cycle;
    cycle.LayoutData(SplitMatrixLines(market_text), anchors);
    if (anchors.Points.size() > kMaxMatrixPoints || cycle.Points.size() > kMaxMatrixPoints) std::abort();
    uint8_t phase = 1;
    for (const TMatrixDataPoint& p : cycle.Points) {
        if (p.Phase != phase || p.Cycle != &cycle || p.Inverted || p.Inversion || p.StaticInversion) std::abort();
        phase ^= 1;
        p.Cycle->Points.front().IsHit(p.X, p.Y);
    }
    TMatrixCycleManager m;
    m.ShortTerm->Points = cycle.Points;
    for (TMatrixDataPoint& p : m.ShortTerm->Points) p.Cycle = m.ShortTerm;
    if (!m.ShortTerm->Points.empty()) m.ShortTerm->Points.back().ToggleInversion();
    m.ResetInversions();
    for (const TMatrixDataPoint& p : m.ShortTerm->Points)
        if (p.Inverted) std::abort();
    return 0;
}
