// line_format.cpp — number helpers of the drawn objects.
#include "chart/line_format.h"

#include "chart/graph_scale.h"
#include "common/number_text.h"

#include <cmath>

int RoundPixel(double value) {
    constexpr double kFar = 1e6;  // well past kMaxPixelMagnitude, still an int
    if (std::isnan(value)) return static_cast<int>(kFar);
    if (value > kFar) return static_cast<int>(kFar);
    if (value < -kFar) return static_cast<int>(-kFar);
    return RoundOr0(value);
}

std::string FormatFloat(double value, int decimals, int width) {
    return numtext::Fixed(std::isfinite(value) ? value : 0, decimals, width);
}
