// price_entry.cpp — see price_entry.h.
#include "tools/price_entry.h"

#include <algorithm>
#include <climits>
#include <cmath>

bool TPriceEntry::SetWhole(int whole) {
    int w = std::max(whole, 0);
    if (max_whole_ > 0) w = std::min(w, max_whole_);
    const bool changed = w != whole_;
    whole_ = w;
    return changed;
}

bool TPriceEntry::SetFraction(int fraction) {
    const int f = std::clamp(fraction, 0, MaxFraction());
    const bool changed = f != fraction_;
    fraction_ = f;
    return changed;
}

bool TPriceEntry::SetMaxWhole(int max_whole) {
    max_whole_ = max_whole;
    return SetWhole(whole_);
}

bool TPriceEntry::IsDecimal() const {
    // The early return keeps the loop below from running for ever, since 0 % 10 is 0.
    if (denominator_ == 0) return true;
    int d = denominator_;
    while (d % 10 == 0) d /= 10;
    // Dividing out tens leaves 1 for 1000 but 32 for 320; the second test rejects a denominator of
    // 1.
    return d == 1 && denominator_ >= 10;
}

bool TPriceEntry::SetDenominator(int denominator) { return SetSteps(denominator, unit_); }

bool TPriceEntry::SetSteps(int denominator, double unit) {
    // Read before the steps change: 5 and 50/100 is 5.5, which SetValue turns into 5 and 16/32.
    const double v = Value();
    denominator_ = denominator;
    // SetValue divides by the unit, so a zero, negative, infinite or NaN unit becomes 1.
    unit_ = unit > 0 && std::isfinite(unit) ? unit : 1;
    const bool changed = SetFraction(fraction_);
    // SetValue stands first so that short-circuiting cannot skip it when the clamp already changed
    // the fraction.
    return SetValue(v) || changed;
}

double TPriceEntry::Value() const {
    if (denominator_ == 0) return 0;
    return (whole_ + static_cast<double>(fraction_) / denominator_) * unit_;
}

bool TPriceEntry::SetValue(double x) {
    if (!std::isfinite(x)) x = 0;
    x /= unit_;
    // Clamping comes before the cast to int, which is undefined for values out of range.
    const double whole = std::trunc(std::clamp(x, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    // Halves go to the even step, as everywhere prices are rounded.
    double steps = std::nearbyint((x - whole) * denominator_);
    int w = static_cast<int>(whole);
    // 1.99 in 32nds gives 31.68, rounded to 32 steps, so it becomes 2 and 0/32.
    if (denominator_ > 0 && steps >= denominator_ && w < INT_MAX && (max_whole_ <= 0 || w < max_whole_)) {
        ++w;
        steps = 0;
    }
    const bool a = SetWhole(w);
    // A negative x gives negative steps, cut to -1 here and to 0 in SetFraction.
    const bool b = SetFraction(static_cast<int>(std::clamp(steps, -1.0, static_cast<double>(INT_MAX))));
    return a || b;
}

bool TPriceEntry::SpinWholeUp() {
    if (max_whole_ > 0 && whole_ >= max_whole_) return SetWhole(0);
    return whole_ < INT_MAX && SetWhole(whole_ + 1);
}

bool TPriceEntry::SpinWholeDown() { return SetWhole(whole_ - 1); }

bool TPriceEntry::SpinFractionUp() {
    if (fraction_ < MaxFraction()) return SetFraction(fraction_ + 1);
    const bool a = SetFraction(0);
    // Carrying through SetWhole rather than SpinWholeUp holds the whole part at MaxWhole instead
    // of wrapping it to 0.
    const bool b = spin_with_carry_ && whole_ < INT_MAX && SetWhole(whole_ + 1);
    return a || b;
}

bool TPriceEntry::SpinFractionDown() {
    if (fraction_ > 0) return SetFraction(fraction_ - 1);
    const bool a = SetFraction(MaxFraction());
    const bool b = spin_with_carry_ && SetWhole(whole_ - 1);
    return a || b;
}

int TPriceEntry::FractionDigits() const { return static_cast<int>(std::to_string(MaxFraction()).size()); }

std::string TPriceEntry::FractionText() const {
    std::string text = std::to_string(fraction_);
    if (IsDecimal() && static_cast<int>(text.size()) < FractionDigits())
        text.insert(0, FractionDigits() - text.size(), '0');
    return text;
}

int TPriceEntry::ReadFractionText(std::string_view text) const {
    // At most nine digits keep stoi within int; the number is not clamped to MaxFraction here.
    if (text.empty() || text.size() > 9 || DigitsOnly(text).size() != text.size()) return fraction_;
    return std::stoi(std::string(text));
}

std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

int DigitsBefore(std::string_view text, int caret) {
    // The clamp keeps substr in range; in "1,234" caret 3 becomes 2.
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    return static_cast<int>(DigitsOnly(text.substr(0, caret)).size());
}

// The 7 is the gaps of 2, 1 and 2 plus 2 at the right edge. A panel of 120 with two digits of 7
// gives a fraction width of 18 and a whole width of 57.
TPriceEditLayout LayOutPriceEdit(int panel_width, int digit_width, int fraction_digits) {
    TPriceEditLayout l{};
    l.fraction_width = digit_width * fraction_digits + 4;
    l.whole_width = std::max(
        0, panel_width - 2 * kPriceSpinWidth - kPriceSeparatorWidth - l.fraction_width - 7);
    l.whole_x = 2;
    l.whole_spin_x = l.whole_x + l.whole_width + 1;
    l.separator_x = l.whole_spin_x + kPriceSpinWidth;
    l.fraction_x = l.separator_x + kPriceSeparatorWidth;
    l.fraction_spin_x = l.fraction_x + l.fraction_width + 2;
    return l;
}
