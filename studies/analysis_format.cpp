// analysis_format.cpp — see analysis_format.h.
#include "studies/analysis_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The value rounded to `precision` significant digits; false when it needs
// scientific notation (more integer digits than that, or not finite).
bool RoundSignificant(double value, int precision, double& rounded) {
    if (!std::isfinite(value)) return false;
    if (value == 0) {
        rounded = 0;
        return true;
    }
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    if (magnitude > precision) return false;
    const double scale = std::pow(10.0, precision - magnitude);
    rounded = std::round(value * scale) / scale;
    return true;
}

std::string Scientific(double value, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision > 0 ? precision - 1 : 0, value);
    return buf;
}

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, value);
    std::string s = buf;
    if (s == "-0" || s.rfind("-0.", 0) == 0) {
        // A negative value that rounds to zero is written without its sign.
        bool zero = true;
        for (char c : s.substr(1))
            if (c != '0' && c != '.') zero = false;
        if (zero) s.erase(0, 1);
    }
    return s;
}

}  // namespace

std::string FormatFixed(double value, int precision, int decimals) {
    double rounded = 0;
    if (!RoundSignificant(value, precision, rounded)) return Scientific(value, precision);
    return Fixed(rounded, decimals);
}

std::string FormatThousands(double value, int precision, int decimals) {
    double rounded = 0;
    if (!RoundSignificant(value, precision, rounded)) return Scientific(value, precision);
    std::string s = Fixed(rounded, decimals);
    const bool negative = !s.empty() && s[0] == '-';
    const size_t start = negative ? 1 : 0;
    size_t point = s.find('.');
    if (point == std::string::npos) point = s.size();
    for (size_t i = point; i > start + 3; i -= 3) s.insert(i - 3, ",");
    return s;
}

std::string FormatTitle(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    return std::string(buf.data());
}
