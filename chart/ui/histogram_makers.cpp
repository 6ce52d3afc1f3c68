// histogram_makers.cpp — see histogram_makers.h.
#include "chart/ui/histogram_makers.h"

namespace {
// Built on first call, so it exists even when installed during another file's static
// initialization.
THistogramAnalysisMaker& Maker() {
    static THistogramAnalysisMaker maker;
    return maker;
}
TCppHistogramLoader& Loader() {
    static TCppHistogramLoader loader;
    return loader;
}
}  // namespace

void SetHistogramAnalysisMaker(THistogramAnalysisMaker maker) { Maker() = std::move(maker); }
const THistogramAnalysisMaker& HistogramAnalysisMaker() { return Maker(); }
void SetCppHistogramLoader(TCppHistogramLoader loader) { Loader() = std::move(loader); }
const TCppHistogramLoader& CppHistogramLoader() { return Loader(); }

// Callers fill the one shared struct in place; each hook starts empty and needs testing before a
// call.
TCppGridHooks& CppGridHooks() {
    static TCppGridHooks hooks;
    return hooks;
}
