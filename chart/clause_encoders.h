// clause_encoders.h — the clause texts of the formula language that the
// alert formulas of drawn objects are built from. The formula subsystem
// installs its encoders at start-up; until one is installed, drawn objects
// build no alert formula (an empty text).
#pragma once
#include <string>

class TClauseEncoders {
public:
    virtual ~TClauseEncoders() = default;
    // A bar price by name: "close", "high", "low".
    virtual std::string EncodeBarPriceClause(const std::string& price_name) = 0;
    // The operator as given: ">", "<", " > ", " < ".
    virtual std::string EncodeCompareClause(const std::string& op) = 0;
    // An expression text and the label of its value.
    virtual std::string EncodeFixedStringClause(const std::string& text, const std::string& value_label) = 0;
    // A price written in the chart's price type, from the double it is given
    // (the cross-hair's price is the screen's, finer than a single float).
    virtual std::string EncodePriceClause(int price_type, double price) = 0;
    // A date, with its time when intraday.
    virtual std::string EncodeTimeClause(bool intraday, double date) = 0;
    // The bar's time ("time").
    virtual std::string EncodeFixedTimeTypeClause(bool intraday) = 0;
    // The date in the short date format; with the time when asked.
    virtual std::string FormatClauseDateTime(bool with_time, double date) = 0;
    // The bar lies within both the price range and the date range (a
    // price-time square's alert); empty until the formula subsystem has it.
    virtual std::string EncodeTimeAndPriceBetweenClause(bool /*intraday*/, int /*price_type*/, float /*price1*/,
                                                        float /*price2*/, double /*date1*/, double /*date2*/) {
        return {};
    }
};

// The formula with every placeholder (the character of code 19) replaced by
// the number.
std::string ReplaceClauseNumber(const std::string& formula, int number);

// The encoders in use; nullptr until the formula subsystem installs them.
TClauseEncoders* InstalledClauseEncoders();
// Not owned; nullptr removes them.
void InstallClauseEncoders(TClauseEncoders* encoders);
