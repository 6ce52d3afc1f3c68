// analysis_format.cpp — see analysis_format.h.
#include "studies/analysis_format.h"

#include "common/number_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The digits of |value| rounded to `precision` significant digits and then,
// half away from zero as on the decimal digits, to `decimals`; false when the
// value needs scientific notation (more integer digits than that, or not
// finite).
bool FixedDigits(double value, int precision, int decimals, std::string& out) {
    if (!std::isfinite(value)) return false;
    if (precision > 18) precision = 18;
    if (decimals < 0) decimals = 0;
    const double a = std::fabs(value);
    int magnitude = a == 0 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    if (magnitude > precision) return false;
    // n holds the value's significant digits with `frac` of them after the point.
    int frac = precision - magnitude;
    long long n = std::llround(a * std::pow(10.0, frac));
    if (n >= static_cast<long long>(std::pow(10.0, precision))) {  // 9.9999995 rounds up a digit
        if (++magnitude > precision) return false;
        n /= 10;
        --frac;
    }
    if (frac > decimals) {
        const int drop = frac - decimals;
        if (drop > 18) {
            n = 0;
        } else {
            const long long p = static_cast<long long>(std::pow(10.0, drop));
            n = (n + p / 2) / p;
        }
        frac = decimals;
    }
    std::string digits = std::to_string(n);
    if (frac > 0) {
        if (static_cast<int>(digits.size()) <= frac) digits.insert(0, static_cast<size_t>(frac + 1 - digits.size()), '0');
        digits.insert(digits.size() - static_cast<size_t>(frac), ".");
    }
    digits.append(static_cast<size_t>(decimals - frac), '0');
    if (frac == 0 && decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
    const bool zero = n == 0;
    out = (value < 0 && !zero ? "-" : "") + digits;
    return true;
}

std::string Scientific(double value, int precision) {
    return numtext::Scientific(value, precision > 0 ? precision - 1 : 0, true);
}

}  // namespace

std::string FormatFixed(double value, int precision, int decimals) {
    std::string s;
    if (!FixedDigits(value, precision, decimals, s)) return Scientific(value, precision);
    return s;
}

std::string FormatThousands(double value, int precision, int decimals) {
    std::string s;
    if (!FixedDigits(value, precision, decimals, s)) return Scientific(value, precision);
    const size_t start = !s.empty() && s[0] == '-' ? 1 : 0;
    size_t point = s.find('.');
    if (point == std::string::npos) point = s.size();
    for (size_t i = point; i > start + 3; i -= 3) s.insert(i - 3, ",");
    return s;
}
