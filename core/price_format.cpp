// price_format.cpp — formatting and parsing of prices in every format code.
#include "core/price_format.h"

#include "core/text_utils.h"

#include "common/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

constexpr char kFractionMark = '`';

using numtext::Fixed;

// The whole part of a price, "%4.0f".
std::string WholeText(double whole) { return Fixed(whole, 0, 4); }

// A whole number with an optional sign and nothing else.
std::optional<long long> ReadInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

long long RequireInteger(std::string_view s, std::string_view whole_text) {
    auto v = ReadInteger(s);
    if (!v) throw EConvertError("'" + std::string(whole_text) + "' is not a valid price");
    return *v;
}

// Whole part and sign of a run-together 32nds text: the sign belongs to the
// whole price, not only to its whole part.
struct WholePart { double magnitude; bool negative; };
WholePart ReadWhole(std::string_view s, std::string_view text) {
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    long long w = RequireInteger(s, text);
    if (w < 0) throw EConvertError("'" + std::string(text) + "' is not a valid price");
    return {static_cast<double>(w), negative};
}

// A double as an int, held inside the int range (fraction units of huge prices).
int ClampToInt(double x) {
    if (!(x > -2e9)) return -2000000000;
    if (!(x < 2e9)) return 2000000000;
    return static_cast<int>(x);
}

// "%.2d": at least two digits.
std::string TwoDigits(int n) {
    std::string digits = std::to_string(n < 0 ? -static_cast<long long>(n) : n);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// Number of whole 32nds in a fraction; a hair of tolerance so that a value
// stored as 2.9999999 32nds counts as 3.
int Whole32nds(double fraction) { return ClampToInt(std::floor(fraction * 32 + 1e-6)); }

void RemoveBlanksBeforeFirstDigit(std::string& s) {
    std::string out;
    bool seen_digit = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') seen_digit = true;
        if (c == ' ' && !seen_digit) continue;
        out += c;
    }
    s.swap(out);
}

}  // namespace

namespace {

TPriceFormat Decimal(int code, int decimals, int width) {
    TPriceFormat f;
    f.code = code;
    f.kind = TPriceTextKind::kDecimal;
    f.decimals = decimals;
    f.width = width;
    f.steps = 1;
    for (int i = 0; i < decimals; ++i) f.steps *= 10;
    // Up to four decimals a typed numerator counts in the decimals' own
    // steps ("12 5" is 12.05 in hundredths); beyond, and in the codes of 8
    // or more, in tenths.
    f.fraction_denominator = code >= 0 && code <= 4 ? f.steps : 10;
    return f;
}

TPriceFormat Scaled(int code, int width) {
    TPriceFormat f;
    f.code = code;
    f.kind = TPriceTextKind::kScaled;
    f.width = width;
    f.unit = code;
    return f;
}

TPriceFormat Counted(int code, TPriceTextKind kind, int fraction_denominator, int steps) {
    TPriceFormat f;
    f.code = code;
    f.kind = kind;
    f.fraction_denominator = fraction_denominator;
    f.steps = steps;
    return f;
}

}  // namespace

TPriceFormat PriceFormatOf(int t) {
    using K = TPriceTextKind;
    switch (t) {
    case 0: return Decimal(t, 0, 6);
    case 1: return Decimal(t, 1, 6);
    case 2: return Decimal(t, 2, 7);
    case 3: return Decimal(t, 3, 8);
    case 4: return Decimal(t, 4, 9);
    case 5: return Decimal(t, 5, 10);
    case 6: return Decimal(t, 6, 10);
    case 7: return Decimal(t, 7, 9);
    case 10:
    case 100:
    case 1000: return Scaled(t, 4);
    case 10000: return Scaled(t, 5);
    // 32nds and their halves: the smallest change is a 64th.
    case kPrice32ndsHalf: return Counted(t, K::k32ndsHalf, 32, 64);
    case kPrice64ths: return Counted(t, K::k32ndsHalf, 64, 64);
    case kPrice32ndsTenths: return Counted(t, K::k32ndsTenths, 10, 320);
    case -1: return Counted(t, K::kFraction, 2, 2);
    case -2: return Counted(t, K::kFraction, 4, 4);
    case -3: return Counted(t, K::kFraction, 8, 8);
    case -4: return Counted(t, K::kFraction, 16, 16);
    case -5: return Counted(t, K::kFraction, 32, 32);
    case kPrice128ths: return Counted(t, K::kFineFraction, 128, 128);
    case kPrice256ths: return Counted(t, K::kFineFraction, 256, 256);
    case -11: return Counted(t, K::kWholeMark, 10, 1);
    case -24: return Counted(t, K::k2000ths, 10, 2000);
    default:
        // Every other code of 8 or more shows four decimals.
        if (t >= 8) return Decimal(t, 4, 9);
        return Counted(t, K::kNone, 10, 1);
    }
}

int PriceTypeDenominator(int t) { return PriceFormatOf(t).fraction_denominator; }

bool IsFineFraction(int t) { return PriceFormatOf(t).kind == TPriceTextKind::kFineFraction; }

bool IsKnownPriceType(int t) { return PriceFormatOf(t).kind != TPriceTextKind::kNone; }

double PriceTypeStep(int t) { return PriceFormatOf(t).Step(); }

void Format32nds(const std::string& sign, std::string& out, double fraction, double whole) {
    int n = Whole32nds(fraction);
    const int flag = std::fabs(fraction * 32 - n - 0.5) < 0.01 ? 5 : 0;
    if (n == 32) {
        n = 0;
        whole += 1;
    }
    out = sign + WholeText(whole) + TwoDigits(n) + std::to_string(flag);
}

std::string FormatPrice(int type, bool keep_spaces, bool as_units, double value) {
    using K = TPriceTextKind;
    const TPriceFormat f = PriceFormatOf(type);
    // A value that is no number (a damaged data file) has no text.
    if (!std::isfinite(value) || f.kind == K::kNone) return "";
    // Rounded to five decimals, so that the noise of a single float never
    // shows, or to the code's own decimals where it shows more.
    const double scale = std::pow(10.0, std::max(5, f.decimals));
    const double v = std::round(value * scale) / scale;
    const std::string sign = v < 0 ? "-" : "";
    const double a = std::fabs(v);
    double whole, fraction;
    if (as_units && type < 0 && !IsFineFraction(type)) {
        whole = 0;
        fraction = a;
    } else {
        whole = std::trunc(a);
        fraction = a - whole;
    }

    std::string body;
    if (f.kind == K::kFraction || type == kPrice64ths) {
        const int den = f.fraction_denominator;
        // Halves go to the even numerator.
        long long num = ClampToInt(std::nearbyint(fraction * den));
        if (num == den) {
            whole += 1;
            num = 0;
        }
        if (type == kPrice64ths) {
            std::string text;
            Format32nds(sign, text, static_cast<double>(num) / den, whole);
            body = text.substr(sign.size());
        } else {
            std::string digits = std::to_string(num);
            const size_t width = den >= 16 ? 2 : 1;
            if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
            body = WholeText(whole) + kFractionMark + digits;
        }
    } else {
        switch (f.kind) {
        case K::kDecimal: body = Fixed(a, f.decimals, f.width); break;
        case K::kScaled: body = Fixed(a / f.unit, 0, f.width); break;
        case K::k32ndsHalf: {
            std::string text;
            Format32nds("", text, fraction, whole);
            body = text;
            break;
        }
        case K::k32ndsTenths: {
            int n = Whole32nds(fraction);
            int tenths = ClampToInt(std::round((fraction - n / 32.0) * 320));
            if (tenths >= 10) {  // rounding reached the next 32nd
                tenths = 0;
                ++n;
            }
            if (tenths < 0) tenths = 0;
            if (n >= 32) {
                n = 0;
                whole += 1;
            }
            body = WholeText(whole) + TwoDigits(n) + std::to_string(tenths);
            break;
        }
        case K::kFineFraction: {
            if (v == 0) return "0";
            int den = f.fraction_denominator;
            if (1.0 / den / 2 > fraction) {
                body = WholeText(whole);
                break;
            }
            int num = ClampToInt(std::round(fraction * den));
            ReduceFraction(num, den);
            if (num == den) {
                num = 0;
                whole += 1;
            }
            if (num != 0) {
                const std::string fraction_text = std::to_string(num) + "/" + std::to_string(den);
                body = whole != 0 ? Fixed(whole, 0, 0) + " " + fraction_text : fraction_text;
            } else {
                body = WholeText(whole);
            }
            break;
        }
        case K::kWholeMark: body = WholeText(whole) + kFractionMark; break;
        case K::k2000ths: body = WholeText(whole) + kFractionMark + Fixed(fraction * f.steps, 0, 4); break;
        case K::kFraction:
        case K::kNone: return "";
        }
    }
    std::string text = sign + body;
    if (!keep_spaces) RemoveBlanksBeforeFirstDigit(text);
    return text;
}

double Parse32nds(std::string_view text) {
    const std::string t = Trim(text);
    if (t.size() < 4) throw EConvertError("'" + t + "' is not a valid price");
    const WholePart w = ReadWhole(std::string_view(t).substr(0, t.size() - 3), t);
    const long long n32 = RequireInteger(std::string_view(t).substr(t.size() - 3, 2), t);
    const long long flag = RequireInteger(std::string_view(t).substr(t.size() - 1), t);
    if (n32 < 0 || flag < 0) throw EConvertError("'" + t + "' is not a valid price");
    double v = w.magnitude + n32 / 32.0 + (flag == 5 ? 1.0 / 64 : 0.0);
    return w.negative ? -v : v;
}

double Parse32ndsTenths(std::string_view text) {
    const std::string t = Trim(text);
    if (t.size() < 4) throw EConvertError("'" + t + "' is not a valid price");
    const WholePart w = ReadWhole(std::string_view(t).substr(0, t.size() - 3), t);
    const long long n32 = RequireInteger(std::string_view(t).substr(t.size() - 3, 2), t);
    const long long tenths = RequireInteger(std::string_view(t).substr(t.size() - 1), t);
    if (n32 < 0 || tenths < 0) throw EConvertError("'" + t + "' is not a valid price");
    double v = w.magnitude + (n32 + tenths / 10.0) / 32.0;
    return w.negative ? -v : v;
}

namespace {

// The run-together 32nds that FormatPrice writes for these codes; nothing
// when the text is not such a run (too short, a blank, a fraction mark).
std::optional<double> ReadRunTogether32nds(const std::string& t, int type) {
    const TPriceTextKind kind = PriceFormatOf(type).kind;
    const bool is_32nds = kind == TPriceTextKind::k32ndsHalf;
    if (!is_32nds && kind != TPriceTextKind::k32ndsTenths) return std::nullopt;
    try {
        return is_32nds ? Parse32nds(t) : Parse32ndsTenths(t);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

}  // namespace

namespace {

// Reads a price in the counts its text is written in; `strict` refuses every
// part that is not a number where the lenient reading counts it as 0. Either
// way a zero denominator is no price.
std::optional<double> ReadCounts(std::string_view text, int type, bool strict) {
    const std::string t = Trim(text);
    if (t.empty()) return strict ? std::nullopt : std::optional<double>(0.0);
    if (t.find('.') != std::string::npos) {
        double v = 0;
        if (numtext::Read(RemoveSpaces(t), v)) return v;
        return strict ? std::nullopt : std::optional<double>(0.0);
    }
    // What a user types into a 32nds field need not be the run of digits:
    // "97" or "97 5/8" read as whole and fraction like any other code.
    if (const auto v = ReadRunTogether32nds(t, type)) return *v;
    size_t sep = t.find(' ');
    if (sep == std::string::npos) sep = t.find(kFractionMark);
    std::string whole_text = t.substr(0, sep);
    std::string rest = sep == std::string::npos ? std::string() : RemoveSpaces(t.substr(sep + 1));
    // 2000ths put a blank after the backquote ("5` 500").
    if (!whole_text.empty() && whole_text.back() == kFractionMark) whole_text.pop_back();
    // A fraction below one is written without a whole part ("1/4").
    if (sep == std::string::npos && whole_text.find('/') != std::string::npos) {
        const bool minus = whole_text.front() == '-';
        rest = whole_text.substr(minus ? 1 : 0);
        whole_text = minus ? "-0" : "0";
    }
    // The sign of the whole part is the sign of the whole price: "-97`16" is
    // minus 97 and a half.
    bool negative = !whole_text.empty() && whole_text.front() == '-';
    if (negative) whole_text.erase(0, 1);
    // A second sign ("--5") makes the whole part no integer.
    const bool signed_again = !whole_text.empty() && (whole_text.front() == '-' || whole_text.front() == '+');
    const auto whole = signed_again ? std::nullopt : ReadInteger(whole_text);
    std::optional<long long> numerator, denominator;
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        numerator = ReadInteger(rest.substr(0, slash));
        denominator = ReadInteger(rest.substr(slash + 1));
    } else {
        numerator = rest.empty() ? std::optional<long long>(0) : ReadInteger(rest);
        // 2000ths are written as a count of 2000ths.
        const TPriceFormat f = PriceFormatOf(type);
        denominator = f.kind == TPriceTextKind::k2000ths ? f.steps : f.fraction_denominator;
    }
    if (strict && (!whole || !numerator || !denominator || *numerator < 0 || *denominator < 0)) return std::nullopt;
    if (denominator == 0) return strict ? std::nullopt : std::optional<double>(0.0);
    const double v = static_cast<double>(whole.value_or(0)) +
                     static_cast<double>(numerator.value_or(0)) / static_cast<double>(denominator.value_or(1));
    return negative ? -v : v;
}

}  // namespace

namespace {

// The codes of tens .. ten thousands write a price as a count of their unit
// ("12" is 1200 in hundreds) and read it back the same way.
std::optional<double> ReadPrice(std::string_view text, int type, bool strict) {
    std::optional<double> v = ReadCounts(text, type, strict);
    if (v) *v *= PriceFormatOf(type).unit;
    return v;
}

}  // namespace

double ParsePrice(std::string_view text, int type) { return ReadPrice(text, type, false).value_or(0); }

namespace {

// A price no bigger than a typed price may be: fewer digits before the point
// than kPriceWholeDigits allows.
bool FitsPriceDigits(double v) { return std::fabs(v) < std::pow(10.0, kPriceWholeDigits); }

// The run of digits the text starts with, after its sign.
size_t LeadingDigits(std::string_view text) {
    const std::string t = Trim(text);
    size_t i = !t.empty() && (t.front() == '-' || t.front() == '+') ? 1 : 0;
    const size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
}

}  // namespace

TPriceTextProblem CheckPriceText(std::string_view text, int type) {
    if (const std::optional<double> v = ReadCounts(text, type, true))
        return FitsPriceDigits(*v) ? TPriceTextProblem::kNone : TPriceTextProblem::kTooManyDigits;
    // A whole part too long to be read at all is too long, not malformed.
    return LeadingDigits(text) > static_cast<size_t>(kPriceWholeDigits) ? TPriceTextProblem::kTooManyDigits
                                                                        : TPriceTextProblem::kNoPrice;
}

std::optional<double> ReadPriceText(std::string_view text, int type) {
    if (CheckPriceText(text, type) != TPriceTextProblem::kNone) return std::nullopt;
    return ReadPrice(text, type, true);
}

std::string StripChar(char c, std::string_view text) { return RemoveChar(text, c); }

int GreatestCommonDivisor(int a, int b) {
    if (a == 0 || b == 0) return 1;
    a = std::abs(a);
    b = std::abs(b);
    while (b != 0) {
        const int r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void ReduceFraction(int& numerator, int& denominator) {
    const int g = GreatestCommonDivisor(numerator, denominator);
    numerator /= g;
    denominator /= g;
}
