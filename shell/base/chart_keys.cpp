// chart_keys.cpp — see chart_keys.h.
#include "shell/base/chart_keys.h"

TChartKeys& ChartKeys() {
    static TChartKeys keys;
    return keys;
}
