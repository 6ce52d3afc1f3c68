// number_text.h — numbers written and read with "." as the decimal point,
// whatever locale the process runs under. Files hold their numbers this way,
// and the windows show them this way so that a field reads back what it
// shows; printf and strtod follow LC_NUMERIC and would write "12,50" under a
// comma locale. Header-only so that the libraries use it too.
#pragma once
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace numtext {

namespace detail {

inline std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

inline std::string Chars(double value, std::chars_format form, int precision) {
    char buf[400];  // the longest fixed text of a double with a few decimals
    const auto [p, ec] = precision < 0 ? std::to_chars(buf, buf + sizeof buf, value, form)
                                       : std::to_chars(buf, buf + sizeof buf, value, form, precision);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

}  // namespace detail

// printf "%<width>.<decimals>f" in the C locale.
inline std::string Fixed(double value, int decimals, int width = 0) {
    return detail::PadLeft(detail::Chars(value, std::chars_format::fixed, decimals), width);
}

// printf "%.<precision>e" (or "%.<precision>E") in the C locale.
inline std::string Scientific(double value, int precision, bool upper = false) {
    std::string text = detail::Chars(value, std::chars_format::scientific, precision);
    if (upper)
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// printf "%.<precision>g" in the C locale.
inline std::string General(double value, int precision = 6) {
    return detail::Chars(value, std::chars_format::general, precision);
}

// The shortest text that reads back to the same double ("0.1", "1e+20").
inline std::string Shortest(double value) { return detail::Chars(value, std::chars_format::general, -1); }

// The shortest text in plain decimals, no exponent, that reads back to the
// same double ("0.1", "100000000000"): what a number field shows.
inline std::string ShortestFixed(double value) { return detail::Chars(value, std::chars_format::fixed, -1); }

namespace detail {

// The number at the start of `text`: leading blanks, an optional sign, then
// a decimal number, or a "0x" hexadecimal one when `hex_too`. Returns how
// many characters were read, 0 when no number starts there.
inline size_t ReadNumber(std::string_view text, bool hex_too, double& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const bool hex = hex_too && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (hex) i += 2;
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return 0;  // "+-1" is no number
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v,
                                         hex ? std::chars_format::hex : std::chars_format::general);
    if (ec != std::errc()) return 0;
    out = negative ? -v : v;
    return static_cast<size_t>(p - text.data());
}

}  // namespace detail

// Reads a number from the start of `text` as strtod would in the C locale:
// leading blanks skipped, an optional sign, decimal or "0x" hexadecimal.
// Returns how many characters were read, 0 when no number starts there;
// `out` is then left alone.
inline size_t ReadPrefix(std::string_view text, double& out) { return detail::ReadNumber(text, true, out); }

// The whole text (blanks around it aside) as one finite decimal number;
// "0x10" is none: it stops at the "x".
inline bool Read(std::string_view text, double& out) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double v = 0;
    const size_t used = detail::ReadNumber(text, false, v);
    if (used == 0 || used != text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A number as a user types it into a field: blanks around it, an optional
// sign, digits with at most one decimal mark, and "." and "," are both that
// mark, whatever the locale. A second mark ("1,234.5", "1.234,5") is read as
// a group separator and refused, as are exponents, hexadecimal and anything
// but digits: a field must never take a different number than the one typed.
inline bool ReadTyped(std::string_view text, double& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string plain;
    size_t i = 0, digits = 0, marks = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            plain += c;
        } else if (c == '.' || c == ',') {
            if (++marks > 1) return false;
            plain += '.';
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    return Read(plain, out);
}

namespace detail {

// One argument of Format, whatever its type.
struct FormatArg {
    enum Kind { kNone, kSigned, kUnsigned, kFloat, kText, kChar } kind = kNone;
    long long i = 0;
    unsigned long long u = 0;
    double f = 0;
    std::string_view s;
};

template <typename T>
FormatArg MakeFormatArg(const T& v) {
    FormatArg a;
    if constexpr (std::is_same_v<T, char>) {
        a.kind = FormatArg::kChar;
        a.i = v;
    } else if constexpr (std::is_enum_v<T>) {
        a.kind = FormatArg::kSigned;
        a.i = static_cast<long long>(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        a.kind = FormatArg::kSigned;
        a.i = v;
    } else if constexpr (std::is_integral_v<T>) {
        a.kind = FormatArg::kUnsigned;
        a.u = v;
    } else if constexpr (std::is_floating_point_v<T>) {
        a.kind = FormatArg::kFloat;
        a.f = static_cast<double>(v);
    } else {
        a.kind = FormatArg::kText;
        a.s = std::string_view(v);
    }
    return a;
}

inline long long AsSigned(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::kUnsigned: return static_cast<long long>(a.u);
    case FormatArg::kFloat: return std::isfinite(a.f) ? static_cast<long long>(a.f) : 0;
    default: return a.i;
    }
}

inline double AsDouble(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::kSigned:
    case FormatArg::kChar: return static_cast<double>(a.i);
    case FormatArg::kUnsigned: return static_cast<double>(a.u);
    default: return a.f;
    }
}

// One conversion: sign, digits and padding as printf lays them out.
inline std::string Pad(std::string sign, std::string body, int width, bool left, bool zeros) {
    const size_t used = sign.size() + body.size();
    if (width <= 0 || used >= static_cast<size_t>(width)) return sign + body;
    const std::string fill(static_cast<size_t>(width) - used, zeros && !left ? '0' : ' ');
    if (left) return sign + body + fill;
    return zeros ? sign + fill + body : fill + sign + body;
}

inline std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count) {
    std::string out;
    size_t next = 0;
    auto take = [&]() -> const FormatArg& {
        static const FormatArg none;
        return next < count ? args[next++] : none;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        bool left = false, zeros = false, plus = false, blank = false;
        for (++i; i < format.size(); ++i) {
            const char f = format[i];
            if (f == '-') left = true;
            else if (f == '0') zeros = true;
            else if (f == '+') plus = true;
            else if (f == ' ') blank = true;
            else if (f != '#') break;
        }
        int width = 0, precision = -1;
        if (i < format.size() && format[i] == '*') {
            width = static_cast<int>(AsSigned(take()));
            if (width < 0) {
                left = true;
                width = -width;
            }
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') width = width * 10 + (format[i++] - '0');
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            if (i < format.size() && format[i] == '*') {
                precision = static_cast<int>(AsSigned(take()));
                ++i;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                precision = precision * 10 + (format[i++] - '0');
        }
        while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
        if (i >= format.size()) break;
        const char conv = format[i];
        const FormatArg& a = take();
        std::string sign, body;
        switch (conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const bool is_signed = conv == 'd' || conv == 'i';
            unsigned long long magnitude = 0;
            if (is_signed) {
                const long long v = AsSigned(a);
                magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
                sign = v < 0 ? "-" : plus ? "+" : blank ? " " : "";
            } else {
                magnitude = a.kind == FormatArg::kUnsigned ? a.u : static_cast<unsigned long long>(AsSigned(a));
            }
            char buf[72];
            const int base = conv == 'x' || conv == 'X' ? 16 : conv == 'o' ? 8 : 10;
            const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
            body.assign(buf, r.ptr);
            if (conv == 'X')
                for (char& d : body)
                    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
            if (precision >= 0) {
                if (precision == 0 && magnitude == 0) body.clear();
                if (body.size() < static_cast<size_t>(precision)) body.insert(0, static_cast<size_t>(precision) - body.size(), '0');
                zeros = false;
            }
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            const double v = AsDouble(a);
            const int p = precision < 0 ? 6 : precision;
            const bool upper = conv == 'F' || conv == 'E' || conv == 'G';
            const char lower = static_cast<char>(upper ? conv - 'A' + 'a' : conv);
            std::string text = lower == 'f' ? Fixed(v, p) : lower == 'e' ? Scientific(v, p, upper) : General(v, p == 0 ? 1 : p);
            if (upper)
                for (char& d : text)
                    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
            if (!text.empty() && text.front() == '-') {
                sign = "-";
                text.erase(0, 1);
            } else {
                sign = plus ? "+" : blank ? " " : "";
            }
            if (!std::isfinite(v)) zeros = false;
            body = text;
            break;
        }
        case 's':
            body = std::string(a.kind == FormatArg::kText ? a.s : std::string_view());
            if (precision >= 0 && body.size() > static_cast<size_t>(precision)) body.resize(static_cast<size_t>(precision));
            zeros = false;
            break;
        case 'c':
            body = std::string(1, static_cast<char>(AsSigned(a)));
            zeros = false;
            break;
        default:
            body = std::string(1, conv);
            break;
        }
        out += Pad(sign, body, width, left, zeros);
    }
    return out;
}

}  // namespace detail

// printf in the C locale for a format and its arguments (numbers, texts,
// characters): flags "-0+ ", a width and precision (or "*"), the length
// letters ignored, conversions d i u x X o f F e E g G s c and "%%".
template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    const detail::FormatArg list[] = {detail::MakeFormatArg(args)..., detail::FormatArg{}};
    return detail::FormatArgs(format, list, sizeof...(Args));
}

// As Read, with a comma read as the decimal point too, for texts that people
// and other programs write either way ("12,50" is 12.5). A text holding both
// a point and a comma, or two of either, is none: a group separator is never
// taken for a point.
inline bool ReadEitherPoint(std::string_view text, double& out) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return Read(text, out);
    if (text.find('.') != std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return false;
    std::string point(text);
    point[comma] = '.';
    return Read(point, out);
}

}  // namespace numtext
