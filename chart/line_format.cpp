// line_format.cpp — number helpers of the drawn objects.
#include "chart/line_format.h"

#include "chart/graph_scale.h"

#include <cmath>
#include <cstdio>

int RoundPixel(double value) {
    constexpr double kFar = 1e6;  // well past kMaxPixelMagnitude, still an int
    if (std::isnan(value)) return static_cast<int>(kFar);
    if (value > kFar) return static_cast<int>(kFar);
    if (value < -kFar) return static_cast<int>(-kFar);
    return RoundOr0(value);
}

std::string FormatFloat(const char* format, double value) {
    if (!std::isfinite(value)) value = 0;
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    if (n < 0) return {};
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}
