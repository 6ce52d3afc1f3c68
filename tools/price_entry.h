// price_entry.h — a price held as a whole part and a fraction in a chart's
// own price steps (hundredths, thousandths, or 1/2 .. 1/256 and 32nds), with
// the arithmetic of the price entry control's two spin buttons and the texts
// and layout it shows. The one thing to know: a fraction is always a whole
// number of steps of 1/Denominator, kept in 0 .. Denominator - 1, and the
// whole part counts units of the price format (1, or 10 .. 10000 for the
// codes that show tens .. ten thousands).
#pragma once
#include <string>
#include <string_view>

class TPriceEntry {
public:
    int Whole() const { return whole_; }
    int Fraction() const { return fraction_; }
    int MaxWhole() const { return max_whole_; }
    int Denominator() const { return denominator_; }
    bool SpinWithCarry() const { return spin_with_carry_; }
    // The largest fraction: Denominator - 1 (0 without a denominator).
    int MaxFraction() const { return denominator_ > 0 ? denominator_ - 1 : 0; }
    // Decimal prices (a denominator that is a power of ten) show "." and no
    // hint; 320ths and 2000ths are fractions all the same.
    bool IsDecimal() const;
    // Whether there is a fraction to show: a denominator above 1.
    bool HasFraction() const { return denominator_ > 1; }
    // The price of one whole count (1 unless the format counts tens or more).
    double Unit() const { return unit_; }

    // Each returns true when the held value changed.
    // Below 0 gives 0; above MaxWhole (when it is above 0) gives MaxWhole.
    bool SetWhole(int whole);
    bool SetFraction(int fraction);   // clamped to 0 .. MaxFraction
    bool SetMaxWhole(int max_whole);  // clamps the whole part at once
    void SetSpinWithCarry(bool on) { spin_with_carry_ = on; }
    // Keeps the value, given again in the new steps.
    bool SetDenominator(int denominator);
    // The steps of a price format: whole counts of `unit` and fractions of
    // them in `denominator` steps. Keeps the value, given again in them.
    bool SetSteps(int denominator, double unit);

    // (Whole + Fraction / Denominator) x Unit; 0 without a denominator.
    double Value() const;
    // The whole part is x cut toward zero, the fraction the nearest number of
    // steps; a fraction that rounds up to a full unit carries into the whole
    // part (1.999 in hundredths is 2.00), unless MaxWhole stops it, where it
    // stays at the largest fraction.
    bool SetValue(double x);

    // Spin buttons. Whole: up by one, back to 0 once MaxWhole (above 0) was
    // reached; down by one, never below 0. Fraction: up and down by one step,
    // wrapping at the ends and, with SpinWithCarry, carrying into the whole part.
    bool SpinWholeUp();
    bool SpinWholeDown();
    bool SpinFractionUp();
    bool SpinFractionDown();

    std::string WholeText() const { return std::to_string(whole_); }
    // In decimal mode padded with zeros to the digits of the largest
    // fraction (5 in hundredths is "05"); otherwise the plain number.
    std::string FractionText() const;
    std::string Separator() const { return IsDecimal() ? "." : "'"; }
    std::string Hint() const { return "1/" + std::to_string(denominator_); }
    // How many digits the largest fraction has (at least one).
    int FractionDigits() const;

    // The fraction field's text read as typed: a whole number of digits, or
    // the current fraction when it is empty or no number.
    int ReadFractionText(std::string_view text) const;

private:
    int whole_ = 0;
    int fraction_ = 0;
    int max_whole_ = 0;
    int denominator_ = 100;
    double unit_ = 1;
    bool spin_with_carry_ = true;
};

// What a price field keeps of typed or pasted text: its digits.
std::string DigitsOnly(std::string_view text);
// Where the caret goes once DigitsOnly dropped what stood before it.
int DigitsBefore(std::string_view text, int caret);

// The price entry control's layout: left edges and widths along its width.
struct TPriceEditLayout {
    int whole_x, whole_width;
    int whole_spin_x;
    int separator_x;
    int fraction_x, fraction_width;
    int fraction_spin_x;
};
inline constexpr int kPriceSpinWidth = 14;
inline constexpr int kPriceSpinHeight = 18;
inline constexpr int kPriceSeparatorWidth = 10;
// The fraction field holds the largest fraction's digits in the width of an
// "8" plus 4; the whole field takes what is left.
TPriceEditLayout LayOutPriceEdit(int panel_width, int digit_width, int fraction_digits);
