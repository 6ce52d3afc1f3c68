// formula_clauses.cpp — building, reading and modelling clause texts.
#include "studies/formula_clauses.h"

#include "chart/clause_encoders.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/price_format.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>

namespace clauses {

namespace {

// Turns the conditions of a formula into marked clause texts and reads them back. The builders
// wrap a kind, a text and a value between marks; SplitClauseText cuts such a string into raw
// clauses, CreateClauseControl makes a control for each kind it knows, and TClauseList joins what
// the controls give as clause code, formula or shown words. Several controls check their text when
// they are made and throw, which DecodeClauseText turns into an error message. Dates are kept year
// first and shown in the user's short form; SettleClauseDates brings older date texts into the
// kept form, and FollowClauseDates then adjusts the wording shown with them.
std::string ShortDateOf(double date) { return FormatDatePattern(CurrentDateLocale().ShortDateFormat, date); }

std::string TimeOfDayText(double date, bool am_pm) {
    // Worked out from whole minutes: 815 gives 13:35, or "01:35PM" on the 12-hour clock.
    const int minutes = MinutesOfDay(date);
    int hour = minutes / 60;
    const char* suffix = "";
    if (am_pm) {
        suffix = hour < 12 ? "AM" : "PM";
        // Midnight and noon both have a remainder of 0 and are written as 12, so 0 becomes 12 AM
        // and 12 stays 12 PM.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d%s", hour, minutes % 60, suffix);
    return text;
}

// A clause's date text as the user's short date shows it, its time in the
// one form the program shows a time of day in (the 24-hour "hh:mm" of the
// date field that edits it), whichever clock the text was kept on: a clause
// that an encoder wrote with AM or PM and one typed since show alike.
std::string ShownClauseDate(const std::string& text, bool with_time) {
    const std::string t = Trim(text);
    // A clause flagged as having a time, but whose text has no colon, shows its date alone and not
    // an invented 00:00. A text that is no date throws here.
    return ClauseDateText(ParseClauseDate(t), with_time && t.find(':') != std::string::npos, false);
}

std::string WithTimeFlag(bool with_time) { return with_time ? "T" : "F"; }

std::string JoinParts(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The mark goes between parts, so n parts hold n - 1 marks, also when parts are empty.
        // SettleClauseDates counts on that.
        if (i) out += kClausePartMark;
        out += parts[i];
    }
    return out;
}

// The parts of a compound text; missing parts are empty.
std::vector<std::string> SplitParts(const std::string& text, size_t count) {
    std::vector<std::string> parts;
    size_t from = 0;
    // Stops one short of count, so the last part takes the whole rest, further marks included.
    // With the mark written as /, "a/b" split in 4 gives "a", "b" and two empty parts.
    while (parts.size() + 1 < count) {
        const size_t at = text.find(kClausePartMark, from);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(from <= text.size() ? text.substr(from) : std::string());
    // Pads with empty parts, so callers can index up to count - 1 without a check.
    parts.resize(count);
    return parts;
}

int IntegerOr(const std::string& text, int fallback) {
    const std::string t = Trim(text);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole trimmed text has to be the number: "12x", an empty text and a number too large for
    // int all give the fallback.
    return ec == std::errc() && end == t.data() + t.size() && !t.empty() ? value : fallback;
}

// "range(" what, low, high ")": the formula function wants the lower bound first.
std::string RangeFormula(const std::string& what, double a, double b, const std::string& a_text,
                         const std::string& b_text) {
    // The texts are swapped along with the numbers they stand for: bounds 5 and 3 come out as 3
    // and 5.
    const bool swap = b < a;
    return "range(" + what + "," + (swap ? b_text : a_text) + "," + (swap ? a_text : b_text) + ")";
}

// One choice of a list: the word shown for it and the text it puts into the formula.
struct TEntry {
    std::string display, formula;
};

// "display;formula,..." (an entry without ";" is its own formula).
std::vector<TEntry> ParseEntries(const std::string& list) {
    std::vector<TEntry> entries;
    for (const std::string& item : SplitText(list, ",")) {
        // The first semicolon divides, so a formula may hold further ones; a comma cannot occur,
        // since it separates the entries.
        const size_t at = item.find(';');
        if (at == std::string::npos)
            entries.push_back({item, item});
        else
            entries.push_back({item.substr(0, at), item.substr(at + 1)});
    }
    return entries;
}

std::string PriceTypeCodeEntries(const std::string& code) {
    // The first character of the code alone picks the list, and its case matters. An empty or
    // unknown code gets the four plain prices.
    switch (code.empty() ? ' ' : code[0]) {
        case 'C': return "high;h,low;l,close;c";
        case 'D': return "close;c,hlc;hlc";
        case 'G': return "close;c,h and l;hl,hlc;hlc";
        case 'H': return "close;c,high;hl,hlc;hlc";
        case 'I': return "close;c,low;hl,hlc;hlc";
        case 'A': return "open;o,close;c";
        case 'E': return "close;c,hl;hl,hlc;hlc";
        case 'F': return "high;h,low;l,close;c,hl;hl,hlc;hlc";
        default: return "open;o,high;h,low;l,close;c";
    }
}

// ---- the controls ----

// A clause written back as it was read, with its text as changed.
class TKindControl : public TClauseControl {
public:
    // The kind is kept beside the text and value so that the clause can be encoded again without
    // knowing which subclass holds it.
    TKindControl(int kind, std::string text, std::string value)
        : TClauseControl(std::move(text), std::move(value)), kind_(kind) {}
    std::string GetClauseCode() const override { return EncodeClause(kind_, text_, value_); }

protected:
    int kind_;
};

class TFixedStringControl final : public TKindControl {
public:
    TFixedStringControl(std::string text, std::string value)
        : TKindControl(kFixedStringClause, std::move(text), std::move(value)) {}
    // The text is the formula's part and the value the wording, so the two may differ freely.
    std::string GetDisplayText() const override { return value_; }
};

// A black word inside a compound ("P", "T").
class TFixedLabelControl final : public TClauseControl {
public:
    explicit TFixedLabelControl(std::string text) : TClauseControl(std::move(text), "") {}
};

// A combo of fixed entries whose chosen text becomes the clause text.
class TComboControl : public TKindControl {
public:
    TComboControl(int kind, std::string text, std::string value, std::vector<std::string> items, int width)
        : TKindControl(kind, std::move(text), std::move(value)), items_(std::move(items)), width_(width) {}
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kCombo;
        s.width = width_;
        s.items = items_;
        // The text is compared trimmed, since an operator may be stored with blanks around it.
        // Without a match the editor's default choice stands.
        const std::string key = Trim(text_);
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == key) s.current = static_cast<int>(i);
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override {
        text_ = r.text;
        Changed();
    }

private:
    std::vector<std::string> items_;
    int width_;
};

class TPriceTypeControl final : public TComboControl {
public:
    TPriceTypeControl(std::string text, std::string value)
        : TComboControl(kPriceTypeClause, std::move(text), std::move(value), {"open", "high", "low", "close"}, 60) {}
    // Written with its "bar(" and ")" around it, as it was made, and with the
    // value it was read with: a text and value that hold clause marks between
    // them read back only together.
    std::string GetClauseCode() const override {
        // Reading makes no control for the two plain-text clauses, so they have to be put back
        // here. For the same reason they do not pile up when a text is read and written
        // repeatedly.
        return EncodeClause(kPlainTextClause, "bar(", "") + EncodeClause(kPriceTypeClause, text_, value_) +
               EncodeClause(kPlainTextClause, ")", "");
    }
    // The formula takes the first two letters of the price's name: "close" gives "cl" and "open"
    // gives "op".
    std::string GetFormulaText() const override { return text_.substr(0, 2); }
};

class TCompareControl final : public TComboControl {
public:
    TCompareControl(std::string text, std::string value)
        : TComboControl(kCompareClause, std::move(text), std::move(value), {"<", "<=", ">", ">="}, 40) {}
    std::string GetFormulaText() const override {
        const std::string op = Trim(text_);
        // The two-character operators go into the formula as words with blanks around them; "<"
        // and ">" go in as they were stored, blanks included.
        if (op == ">=") return " GTEQ ";
        if (op == "<=") return " LTEQ ";
        return text_;
    }
};

class TOverUnderControl final : public TComboControl {
public:
    // The stored text is the position in this list, 0, 1 or 2, and not the word, so the order of
    // the items is part of the stored form.
    explicit TOverUnderControl(std::string text, std::string value)
        : TComboControl(kOverUnderClause, std::move(text), std::move(value), {"either", "up", "down"}, 60) {}
    std::string GetDisplayText() const override {
        const std::string t = Trim(text_);
        // A text other than "0" or "1" counts as "down"; EditorInfo makes the same choice.
        return t == "0" ? "either" : t == "1" ? "up" : "down";
    }
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s = TComboControl::EditorInfo();
        const std::string t = Trim(text_);
        // The base looks the text up among the words, where a digit is not found, so the choice is
        // set again from the number.
        s.current = t == "0" ? 0 : t == "1" ? 1 : 2;
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override {
        // The clamp keeps the stored number within the list: an editor closing with index -1
        // stores 0, "either".
        text_ = std::to_string(std::clamp(r.index, 0, 2));
        Changed();
    }
};

// A choice from an entry list: shows the entry's display, gives its formula.
class TEntryListControl final : public TKindControl {
public:
    // The list is parsed once, when the control is made. Where it comes from depends on the kind:
    // a fixed table picked by the value, or the value itself.
    TEntryListControl(int kind, std::string text, std::string value, const std::string& list)
        : TKindControl(kind, std::move(text), std::move(value)), entries_(ParseEntries(list)) {}
    std::string GetFormulaText() const override {
        for (const TEntry& e : entries_)
            if (e.display == text_) return e.formula;
        // A text that is not in the list falls back to the first entry. With
        // "high;h,low;l,close;c" the text "low" gives "l" and an unlisted one gives "h". An empty
        // list adds nothing to the formula.
        return entries_.empty() ? std::string() : entries_.front().formula;
    }
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kCombo;
        s.width = 60;
        for (size_t i = 0; i < entries_.size(); ++i) {
            s.items.push_back(entries_[i].display);
            if (entries_[i].display == text_) s.current = static_cast<int>(i);
        }
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override { text_ = r.text; }

private:
    std::vector<TEntry> entries_;
};

// A price clause's text in its format; a text that is no price ("1,5",
// "abc", "", "5 1/0") is refused naming the clause, as a date or a number
// is, rather than read as 0 and tested as "close > 0".
double ClausePrice(const std::string& text, int format) {
    const std::optional<double> price = ReadPriceText(text, format);
    // The exception leaves the control's constructor, so no control is made; DecodeClauseText
    // passes this message on as its error.
    if (!price) throw EConvertError("The price clause '" + text + "' is not a price.");
    return *price;
}

class TPriceControl final : public TKindControl {
public:
    TPriceControl(std::string text, std::string value)
        : TKindControl(kPriceClause, std::move(text), std::move(value)) {
        Price();  // a text that is no price is refused here
    }
    // The value field holds the price format, needed both to read the text and to write an edited
    // price. A value that is no number means format 2.
    int Format() const { return IntegerOr(value_, 2); }
    double Price() const { return ClausePrice(text_, Format()); }
    // The formula gets a plain decimal number, whichever price format the clause text is written
    // in.
    std::string GetFormulaText() const override { return ClauseNumberText(Price()); }
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kPrice;
        s.width = 65;
        s.number = Price();
        s.price_format = Format();
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override {
        // Written in the clause's own format, so that the text still reads back with the format
        // kept in the value.
        text_ = FormatPrice(Format(), false, false, r.number);
        Changed();
    }
};

class TTimeControl final : public TKindControl {
public:
    TTimeControl(std::string text, std::string value)
        : TKindControl(kTimeClause, std::move(text), std::move(value)) {
        ParseClauseDate(text_);  // a text that is no date is refused here
    }
    bool WithTime() const { return value_ == "T"; }
    double Date() const { return ParseClauseDate(text_); }
    // The formula's date is made from the parsed day and not copied from the text, so it is year
    // first even when the text is in an older form.
    std::string GetFormulaText() const override { return FormatClauseDateTime(WithTime(), Date()); }
    // In the user's short date, also when the text was written under another locale.
    std::string GetDisplayText() const override { return ShownClauseDate(text_, WithTime()); }
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kDate;
        s.with_time = WithTime();
        s.width = s.with_time ? 110 : 90;
        // One number carries both: the day as its whole part and the time as its fraction.
        s.number = Date();
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override {
        // Without a time the fraction is cut off first, so the clause keeps a plain day. The time
        // is stored on the 24-hour clock.
        text_ = StoredClauseDate(WithTime() ? r.number : std::floor(r.number), WithTime(), false);
        Changed();
    }
};

class TFixedTimeTypeControl final : public TKindControl {
public:
    TFixedTimeTypeControl(std::string text, std::string value)
        : TKindControl(kFixedTimeTypeClause, std::move(text), std::move(value)) {}
    // Stands for the bar's own date in the formula, whatever its text and value hold.
    std::string GetFormulaText() const override { return "DT()"; }
};

class TIntegerControl final : public TKindControl {
public:
    TIntegerControl(std::string text, std::string value)
        : TKindControl(kIntegerClause, std::move(text), std::move(value)) {}
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kSpin;
        // The value is the lower bound: "1" gives 1 to 9999 and "0" gives 0 to 9999. Another value
        // leaves the spin open over the whole int range.
        s.minimum = value_ == "1" ? 1 : value_ == "0" ? 0 : INT_MIN;
        s.maximum = value_ == "1" || value_ == "0" ? 9999 : INT_MAX;
        s.number = IntegerOr(text_, 0);
        return s;
    }
    // The editor hands back a double; the cast drops a fraction, so the text stays a whole number.
    void EndEdit(const TClauseEditResult& r) override { text_ = std::to_string(static_cast<long long>(r.number)); }
};

// A real number, written back as it was read until an edit gives it a new
// value: the formula takes the text as it stands, so rewriting it in another
// form ("2,5" as "2.5") would change the formula. A text that is no number
// ("", "1)+CL(") is refused here, so the formula is reported unreadable
// rather than changed.
class TRealControl final : public TKindControl {
public:
    TRealControl(std::string text, std::string value)
        : TKindControl(kRealClause, std::move(text), std::move(value)) {
        try {
            StrToFloatAnySep(text_);
        } catch (const EConvertError&) {
            // The conversion's own error is replaced by one that quotes the clause, so the user
            // can tell which number is meant.
            throw EConvertError("The number clause '" + text_ + "' is not a number.");
        }
    }
    double Number() const { return StrToFloatAnySep(text_); }
    TClauseEditorInfo EditorInfo() const override {
        TClauseEditorInfo s;
        s.kind = TClauseEditorKind::kReal;
        s.number = Number();
        return s;
    }
    void EndEdit(const TClauseEditResult& r) override {
        // Opening and closing the editor on "2,5" returns 2.5, which equals the number held, so
        // the text stays "2,5".
        if (r.number != Number()) text_ = ClauseNumberText(r.number);
    }
};

// Gives nothing in any form: no label, no words, no formula part and no clause code. A clause of
// this kind is therefore accepted on reading and absent from the text written back.
class TBinaryOperatorControl final : public TKindControl {
public:
    TBinaryOperatorControl(std::string text, std::string value)
        : TKindControl(kBinaryOperatorClause, std::move(text), std::move(value)) {}
    std::string GetClauseCode() const override { return {}; }
    std::string GetFormulaText() const override { return {}; }
    std::string GetDisplayText() const override { return {}; }
    void CollectLabels(std::vector<TClauseControl*>&) override {}
};

// A bound, two comparisons and a second bound, shown as five labels:
// bound 1, comparison 1, the fixed word, comparison 2, bound 2. The text
// holds bound 1, bound 2, comparison 1 and comparison 2.
class TBetweenControl : public TKindControl {
public:
    TBetweenControl(int kind, std::string text, std::string value, const char* word,
                    std::unique_ptr<TClauseControl> first, std::unique_ptr<TClauseControl> second)
        : TKindControl(kind, std::move(text), std::move(value)) {
        // The stored order is bound, bound, comparison, comparison, so parts 2 and 3 are the
        // comparisons. The bounds arrive ready made, because their type differs between
        // subclasses.
        const std::vector<std::string> p = SplitParts(text_, 4);
        // The plain pointers are taken before the controls are moved into owned_, where they stay
        // alive as long as this object.
        first_ = first.get();
        second_ = second.get();
        owned_.push_back(std::move(first));
        owned_.push_back(std::make_unique<TCompareControl>(p[2], ""));
        owned_.push_back(std::make_unique<TFixedLabelControl>(word));
        owned_.push_back(std::make_unique<TCompareControl>(p[3], ""));
        owned_.push_back(std::move(second));
        // Makes this control the owner of its five parts, whose edits concern the compound text it
        // keeps.
        for (auto& c : owned_) c->SetOwner(this);
    }
    void CollectLabels(std::vector<TClauseControl*>& out) override {
        for (auto& c : owned_) c->CollectLabels(out);
    }
    std::string GetDisplayText() const override {
        std::string out;
        for (const auto& c : owned_) out += c->GetDisplayText();
        return out;
    }
    void PartsChanged() override {
        // Puts the parts back in stored order, which is not the order of the labels: positions 1
        // and 3 of owned_ are the comparisons and have to be written after both bounds.
        text_ = JoinParts({first_->Text(), second_->Text(), owned_[1]->Text(), owned_[3]->Text()});
    }

protected:
    // These point into owned_ and do not own. They give the subclasses direct access to the two
    // bounds.
    TClauseControl* first_ = nullptr;
    TClauseControl* second_ = nullptr;
    std::vector<std::unique_ptr<TClauseControl>> owned_;
};

class TPriceBetweenControl final : public TBetweenControl {
public:
    // The text is copied and not moved, since the same expression also splits it for both bounds
    // and the order in which arguments are evaluated is not fixed. The value, the price format,
    // goes to each bound.
    TPriceBetweenControl(const std::string& text, const std::string& value)
        : TBetweenControl(kPriceBetweenClause, text, value, "P",
                          std::make_unique<TPriceControl>(SplitParts(text, 4)[0], value),
                          std::make_unique<TPriceControl>(SplitParts(text, 4)[1], value)) {}
    std::string GetFormulaText() const override {
        // The cast holds because the constructor above puts price controls in both places.
        const auto* a = static_cast<const TPriceControl*>(first_);
        const auto* b = static_cast<const TPriceControl*>(second_);
        return RangeFormula("CL()", a->Price(), b->Price(), a->GetFormulaText(), b->GetFormulaText());
    }
};

class TTimeBetweenControl final : public TBetweenControl {
public:
    // As with prices, both bounds get the compound's value, here the time flag, so they show and
    // store their dates alike.
    TTimeBetweenControl(const std::string& text, const std::string& value)
        : TBetweenControl(kTimeBetweenClause, text, value, "T",
                          std::make_unique<TTimeControl>(SplitParts(text, 4)[0], value),
                          std::make_unique<TTimeControl>(SplitParts(text, 4)[1], value)) {}
    std::string GetFormulaText() const override {
        const auto* a = static_cast<const TTimeControl*>(first_);
        const auto* b = static_cast<const TTimeControl*>(second_);
        // The dates are compared as numbers, so the earlier one is written first even if the
        // clause holds them the other way round.
        return RangeFormula("DT()", a->Date(), b->Date(), a->GetFormulaText(), b->GetFormulaText());
    }
};

// Dates, the time flag, prices and the price format in one black label.
class TTimeAndPriceBetweenControl final : public TKindControl {
public:
    // The parts are split from text_, which the base has already filled; the parameter of nearly
    // the same name has been moved from by then. Their order is date, date, time flag, price,
    // price, price format.
    TTimeAndPriceBetweenControl(std::string text, std::string value)
        : TKindControl(kTimeAndPriceBetweenClause, std::move(text), std::move(value)), parts_(SplitParts(text_, 6)) {
        // The four reads are made for their exceptions: a text with a bad date or price is refused
        // now and not when it is first shown.
        ParseClauseDate(parts_[0]);
        ParseClauseDate(parts_[1]);
        ClausePrice(parts_[3], Format());
        ClausePrice(parts_[4], Format());
    }
    int Format() const { return IntegerOr(parts_[5], 2); }
    // Each bound pair lower first, as its range() in the formula has it:
    // drawn objects pass the first point's date and price first, whichever
    // is the higher.
    std::string GetDisplayText() const override {
        const bool with_time = parts_[2] == "T";
        // Dates and prices are put in order separately, so a line drawn from a late low point to
        // an early high one still shows both pairs rising.
        const bool dates_down = ParseClauseDate(parts_[1]) < ParseClauseDate(parts_[0]);
        const bool prices_down = ClausePrice(parts_[4], Format()) < ClausePrice(parts_[3], Format());
        const std::string& early = parts_[dates_down ? 1 : 0];
        const std::string& late = parts_[dates_down ? 0 : 1];
        return "(" + ShownClauseDate(early, with_time) + "< T <" + ShownClauseDate(late, with_time) + ") AND (" +
               parts_[prices_down ? 4 : 3] + "< P <" + parts_[prices_down ? 3 : 4] + ")";
    }
    std::string GetFormulaText() const override {
        const bool with_time = parts_[2] == "T";
        const double d1 = ParseClauseDate(parts_[0]), d2 = ParseClauseDate(parts_[1]);
        const double p1 = ClausePrice(parts_[3], Format()), p2 = ClausePrice(parts_[4], Format());
        // Both ranges must hold. Each pair is sorted on its own by RangeFormula, matching what
        // GetDisplayText shows.
        return RangeFormula("DT()", d1, d2, FormatClauseDateTime(with_time, d1), FormatClauseDateTime(with_time, d2)) +
               " and " + RangeFormula("CL()", p1, p2, ClauseNumberText(p1), ClauseNumberText(p2));
    }

private:
    std::vector<std::string> parts_;
};

}  // namespace

// ---- builders ----

std::string EncodeClause(int kind, std::string_view text, std::string_view value) {
    // Layout: start mark, one byte of kind, text, value mark, value, end mark. The 4 extra bytes
    // reserved are the three marks and the kind.
    std::string out;
    out.reserve(text.size() + value.size() + 4);
    out += kClauseStart;
    // The kind has to fit in one byte; SplitClauseText reads it back as an unsigned char, so
    // values above 127 survive as well.
    out += static_cast<char>(kind);
    out += text;
    out += kClauseValueMark;
    out += value;
    out += kClauseEnd;
    return out;
}

std::string EncodeFixedStringClause(const std::string& text, const std::string& value) {
    return EncodeClause(kFixedStringClause, text, value);
}

std::string EncodeBarPriceClause(const std::string& price_name) {
    // Three clauses in a row, of which reading turns just the middle one into a control;
    // TPriceTypeControl writes the other two again.
    return EncodeClause(kPlainTextClause, "bar(", "") + EncodeClause(kPriceTypeClause, price_name, "") +
           EncodeClause(kPlainTextClause, ")", "");
}

std::string EncodePriceClause(int price_format, double price) {
    // The format number travels in the value field, because the price text cannot be read back
    // without it.
    return EncodeClause(kPriceClause, FormatPrice(price_format, false, false, price),
                        std::to_string(price_format));
}

std::string EncodeCompareClause(const std::string& op) { return EncodeClause(kCompareClause, op, ""); }

std::string EncodeTimeClause(bool with_time, double date) {
    // Written with AM or PM, unlike the dates of the between clauses; ParseClauseDate reads both
    // forms.
    return EncodeClause(kTimeClause, StoredClauseDate(date, with_time, true), WithTimeFlag(with_time));
}

std::string EncodeFixedTimeTypeClause(bool with_time) {
    return EncodeClause(kFixedTimeTypeClause, "time", WithTimeFlag(with_time));
}

std::string EncodePriceBetweenClause(const std::string& op1, const std::string& op2, int price_format, double price1,
                                     double price2) {
    // Both bounds come before both operators, the order TBetweenControl splits by.
    return EncodeClause(kPriceBetweenClause,
                        JoinParts({FormatPrice(price_format, false, false, static_cast<float>(price1)),
                                   FormatPrice(price_format, false, false, static_cast<float>(price2)), op1, op2}),
                        std::to_string(price_format));
}

std::string EncodeTimeBetweenClause(const std::string& op1, const std::string& op2, bool with_time, double date1,
                                    double date2) {
    // The one time flag covers both dates, so either both are stored with a time or neither is.
    return EncodeClause(
        kTimeBetweenClause,
        JoinParts({StoredClauseDate(date1, with_time, false), StoredClauseDate(date2, with_time, false), op1, op2}),
        WithTimeFlag(with_time));
}

std::string EncodeTimeAndPriceBetweenClause(bool with_time, int price_format, double price1, double price2,
                                            double date1, double date2) {
    // This kind needs a time flag and a price format, more than one value field holds, so both are
    // parts of the text and the value stays empty. The arguments list prices before dates, while
    // the text has the dates first.
    return EncodeClause(kTimeAndPriceBetweenClause,
                        JoinParts({StoredClauseDate(date1, with_time, false), StoredClauseDate(date2, with_time, false),
                                   WithTimeFlag(with_time),
                                   FormatPrice(price_format, false, false, static_cast<float>(price1)),
                                   FormatPrice(price_format, false, false, static_cast<float>(price2)),
                                   std::to_string(price_format)}),
                        "");
}

// The value "0" lets the spin go down to 0; a clause that needs at least 1 has to be encoded with
// "1".
std::string EncodeIntegerClause(const std::string& text) { return EncodeClause(kIntegerClause, text, "0"); }

std::string EncodePriceTypeCodeClause(const std::string& text, const std::string& code) {
    return EncodeClause(kPriceTypeCodeClause, text, code);
}

// Takes the position in the list: 0 either, 1 up, 2 down.
std::string EncodeOverUnderClause(int number) { return EncodeClause(kOverUnderClause, std::to_string(number), ""); }

std::string EncodeRealClause(double value) { return EncodeClause(kRealClause, ClauseNumberText(value), "0"); }

std::string EncodeSelectionClause(const std::string& text, const std::string& value) {
    return EncodeClause(kSelectionClause, text, value);
}

// Follows the user's locale, so it is for showing. Text that is kept goes through
// StoredClauseDate, whose day and month do not change places with the settings.
std::string ClauseDateText(double date, bool with_time, bool am_pm) {
    return with_time ? ShortDateOf(date) + " " + TimeOfDayText(date, am_pm) : ShortDateOf(date);
}

std::string StoredClauseDate(double date, bool with_time, bool am_pm) {
    return with_time ? FormulaDateText(date) + " " + TimeOfDayText(date, am_pm) : FormulaDateText(date);
}

std::string FormulaDateText(double date) {
    const civil::Ymd d = civil::YmdFromSerial(date);
    char text[24];
    // Zero-padded, so 5 March 2026 is "2026/03/05" whatever the locale.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
    return text;
}

std::string FormatClauseDateTime(bool with_time, double date) {
    // With a time the result is a sum, such as "(2026/11/12+01:35PM)". The parentheses keep it
    // together, since the formula language reads its operators left to right at one level.
    return with_time ? "(" + FormulaDateText(date) + "+" + TimeOfDayText(date, true) + ")" : FormulaDateText(date);
}

namespace {

// The time of day a clause's date text ends with ("hh:nn", with "AM" or
// "PM" after it or not), as a day fraction; 0 without one.
double ClauseTimeOfDay(const std::string& text, std::string_view rest) {
    std::string time = Trim(std::string(rest));
    // A date without a time is valid and means midnight.
    if (time.empty()) return 0;
    bool pm = false, am = false;
    if (time.size() >= 2) {
        const std::string tail = UpperCase(time.substr(time.size() - 2));
        pm = tail == "PM";
        am = tail == "AM";
        // The suffix is cut off before the numbers are read, since IntegerOr accepts digits alone.
        // It may stand with or without a blank before it.
        if (am || pm) time = Trim(time.substr(0, time.size() - 2));
    }
    const size_t colon = time.find(':');
    // Without a colon both become -1 and are refused below, so a bare "9" after a date is an error
    // and not nine o'clock.
    const int hour = colon == std::string::npos ? -1 : IntegerOr(time.substr(0, colon), -1);
    const int minute = colon == std::string::npos ? -1 : IntegerOr(time.substr(colon + 1), -1);
    // With AM or PM the hour runs from 1 to 12, without it from 0 to 23; thus "13:00PM" and
    // "0:30AM" are refused.
    if (hour < 0 || minute < 0 || minute > 59 || hour > ((am || pm) ? 12 : 23) || ((am || pm) && hour == 0))
        throw EConvertError("Invalide Date Time Format: " + text);
    // The remainder turns 12 into 0 before the PM half day is added: 12:30AM is 0:30, 12:30PM is
    // 12:30 and 1:30PM is 13:30.
    const int h24 = (am || pm) ? (hour % 12) + (pm ? 12 : 0) : hour;
    return EncodeTime(h24, minute);
}

// The days a clause's date text can mean (more than one only for a text of
// an earlier build whose order of day and month is not known), and where
// its date ends.
std::vector<TWrittenDate> ClauseDateReadings(const std::string& t) {
    std::vector<TWrittenDate> readings = WrittenDateReadings(t);
    if (readings.empty()) throw EConvertError("Invalide Date Time Format: " + t);
    // Readings of another length would leave another time behind.
    const size_t end = readings.front().end;
    // Keeps the readings that end where the first one does. The first passes its own test, so the
    // list returned is not empty.
    readings.erase(std::remove_if(readings.begin(), readings.end(),
                                  [&](const TWrittenDate& r) { return r.end != end; }),
                   readings.end());
    return readings;
}

}  // namespace

double ParseClauseDate(const std::string& text) {
    const std::string t = Trim(text);
    // A text with several readings is taken in its first one. SettleClauseDates can choose better,
    // because it also has the stored formula and the file's order to go by.
    const TWrittenDate date = ClauseDateReadings(t).front();
    return civil::SerialDateTime(static_cast<int64_t>(date.date), ClauseTimeOfDay(text, std::string_view(t).substr(date.end)));
}

namespace {

// The year-first dates a formula text holds ("2026/11/12"), as days.
std::vector<double> YearFirstDatesOf(const std::string& formula) {
    const auto IsDigitChar = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<double> days;
    // The shortest such date, "2026/1/1", has 8 characters, so nothing nearer the end can start
    // one.
    for (size_t i = 0; i + 8 <= formula.size(); ++i) {
        // A start inside a run of digits is passed over, so "12026/1/1" is not read as the year
        // 2026.
        if (i > 0 && IsDigitChar(formula[i - 1])) continue;
        size_t j = i;
        while (j < formula.size() && IsDigitChar(formula[j])) ++j;
        if (j - i != 4 || j >= formula.size() || formula[j] != '/') continue;
        size_t end = 0;
        try {
            // The pattern may stop before the end of the formula. A candidate that is no real date
            // throws and is skipped, and the search goes on.
            days.push_back(ParseShortDatePrefix(std::string_view(formula).substr(i), "yyyy/M/d", end));
        } catch (const EConvertError&) {
        }
    }
    return days;
}

}  // namespace

TSlashOrder SlashOrderOf(const std::vector<std::string>& texts) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    bool day_first = false, month_first = false;
    for (const std::string& t : texts) {
        for (size_t i = 0; i < t.size(); ++i) {
            // A date may not start after a digit or a slash; otherwise the tail of a year-first
            // date could pass for one that starts with its month.
            if (!is_digit(t[i]) || (i > 0 && (is_digit(t[i - 1]) || t[i - 1] == '/'))) continue;
            // one or two digits, "/", one or two digits, "/", four digits
            int part[3] = {0, 0, 0};
            size_t digits[3] = {0, 0, 0}, j = i;
            for (int k = 0; k < 3; ++k) {
                // All digits are counted, but at most four go into the number, so a long run of
                // digits fails the length test below without overflowing.
                for (; j < t.size() && is_digit(t[j]); ++j, ++digits[k])
                    if (digits[k] < 4) part[k] = part[k] * 10 + (t[j] - '0');
                if (k < 2) {
                    if (j >= t.size() || t[j] != '/') break;
                    ++j;
                }
            }
            if (digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4) continue;
            if (j < t.size() && (is_digit(t[j]) || t[j] == '/')) continue;
            // 25/12/2020 can just be day first and 12/25/2020 just month first, while 05/06/2020
            // says nothing. The other number must be a possible month, or the text is no evidence.
            if (part[0] > 12 && part[0] <= 31 && part[1] >= 1 && part[1] <= 12) day_first = true;
            if (part[1] > 12 && part[1] <= 31 && part[0] >= 1 && part[0] <= 12) month_first = true;
        }
    }
    // Equal flags mean either no evidence or evidence for both orders; neither allows a choice.
    if (day_first == month_first) return TSlashOrder::kUnknown;
    return day_first ? TSlashOrder::kDayFirst : TSlashOrder::kMonthFirst;
}

TSettledClauses SettleClauseDates(const std::string& clause_text, const std::string& stored_formula,
                                  TSlashOrder file_order) {
    TSettledClauses out;
    // Set first, so that each early return hands back the text as it came.
    out.text = clause_text;
    bool unterminated = false;
    std::vector<TRawClause> raw = SplitClauseText(clause_text, &unterminated);
    // SplitClauseText leaves out a clause that is not closed, so writing the text anew would lose
    // its tail.
    if (unterminated) return out;
    // The formula stored beside the clauses holds its dates year first, and so tells which day an
    // ambiguous clause text meant.
    const std::vector<double> meant = YearFirstDatesOf(stored_formula);
    bool changed = false;
    // One date text in the stored form; one that does not read is left for
    // the clause to refuse.
    auto settle = [&](std::string& date_text, bool with_time) {
        const std::string t = Trim(date_text);
        std::vector<TWrittenDate> readings;
        try {
            readings = ClauseDateReadings(t);
        } catch (const EConvertError&) {
            return;
        }
        // The choice goes from strong to weak evidence: a reading whose day the stored formula
        // names, then the order seen in the file, then the first reading. "05/06/2020" beside a
        // formula with 2020/06/05 becomes 5 June.
        TWrittenDate chosen = readings.front();
        bool known = false;
        if (readings.size() > 1)
            for (const TWrittenDate& r : readings)
                if (std::find(meant.begin(), meant.end(), r.date) != meant.end()) {
                    chosen = r;
                    known = true;
                    break;
                }
        if (readings.size() > 1 && !known && file_order != TSlashOrder::kUnknown) {
            try {
                size_t end = 0;
                // The day read in the file's order is taken just when it is one of the readings
                // and ends at the same place, so the time after it is cut off correctly.
                const double in_order =
                    ParseShortDatePrefix(t, file_order == TSlashOrder::kDayFirst ? "d/M/yyyy" : "M/d/yyyy", end);
                for (const TWrittenDate& r : readings)
                    if (r.date == in_order && r.end == end) chosen = r;
            } catch (const EConvertError&) {
            }
        }
        // The time is carried over as written, with its AM or PM, and not put on another clock.
        const std::string time = Trim(t.substr(chosen.end));
        double day_time = chosen.date;
        try {
            // Also a check: a time that does not read leaves the clause text as it is and adds
            // nothing to the dates.
            day_time = civil::SerialDateTime(static_cast<int64_t>(chosen.date), ClauseTimeOfDay(t, time));
        } catch (const EConvertError&) {
            return;
        }
        const std::string settled = time.empty() ? FormulaDateText(chosen.date) : FormulaDateText(chosen.date) + " " + time;
        // Noted even when the text needs no change, since the shown wording may still hold the
        // date in another form. The last field tells that the time ends in a letter, as with AM or
        // PM.
        out.dates.push_back({t.substr(0, chosen.end), day_time, with_time && !time.empty(),
                             time.size() >= 2 && std::isalpha(static_cast<unsigned char>(time.back()))});
        // A date already in the kept form does not count as a change, so settling a settled text
        // alters nothing.
        if (settled == date_text) return;
        date_text = settled;
        changed = true;
    };
    for (TRawClause& c : raw) {
        if (c.kind == kTimeClause) {
            settle(c.text, c.value == "T");
        } else if (c.kind == kTimeBetweenClause || c.kind == kTimeAndPriceBetweenClause) {
            const size_t count = c.kind == kTimeBetweenClause ? 4 : 6;
            // The number of marks must be exact. SplitParts would pad a short text or fold a long
            // one, and joining it again could change a clause that was damaged already.
            if (std::count(c.text.begin(), c.text.end(), kClausePartMark) + 1 != static_cast<std::ptrdiff_t>(count))
                continue;
            std::vector<std::string> parts = SplitParts(c.text, count);
            // The time flag sits in the value of a time clause pair, but is part 2 of the combined
            // date and price clause.
            const bool with_time = c.kind == kTimeBetweenClause ? c.value == "T" : parts[2] == "T";
            settle(parts[0], with_time);
            settle(parts[1], with_time);
            c.text = JoinParts(parts);
        }
    }
    // Without a change the original comes back byte for byte, including what stands outside the
    // clauses, which the rebuilding below would drop.
    if (!changed) return out;
    out.text.clear();
    // Built from the raw clauses and not from controls, so plain-text and unknown kinds are kept.
    for (const TRawClause& c : raw) out.text += EncodeClause(c.kind, c.text, c.value);
    return out;
}

std::string FollowClauseDates(const std::string& shown, const std::vector<TSettledDate>& dates) {
    // The short dates users' locales write; a date the text names in one of
    // them, or as its clause held it, is the clause's date.
    static const char* const kForms[] = {"M/d/yyyy",   "MM/dd/yyyy", "d/M/yyyy",   "dd/MM/yyyy", "d.M.yyyy",
                                         "dd.MM.yyyy", "yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd"};
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out = shown;
    // What was put in already, never matched again.
    std::vector<std::pair<size_t, size_t>> done;
    for (const TSettledDate& d : dates) {
        // The spellings to look for: as the clause had it, as the user's locale writes it, the
        // fixed forms, and the day with an English month name.
        std::vector<std::string> texts{d.written, ShortDateOf(d.date)};
        for (const char* form : kForms) texts.push_back(FormatDatePattern(form, d.date));
        // The C locale's short date names its month in English.
        static const TDateLocale english;
        const civil::Ymd ymd = civil::YmdFromSerial(d.date);
        texts.push_back(std::to_string(ymd.day) + " " + english.ShortMonthNames[static_cast<size_t>(ymd.month - 1)] +
                        " " + std::to_string(ymd.year));
        size_t best = std::string::npos, best_size = 0;
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) {
                const size_t end = at + text.size();
                // The match must not be part of a longer number: "1/2/2020" is not taken out of
                // "11/2/2020".
                const bool whole = (at == 0 || !is_digit(out[at - 1])) && (end >= out.size() || !is_digit(out[end]));
                // Refuses a match that overlaps a date already put in. With two equal dates the
                // second thus finds its own place and not the first one's.
                const bool free = std::none_of(done.begin(), done.end(), [&](const auto& r) {
                    return at < r.first + r.second && r.first < end;
                });
                // The earliest place among all spellings wins; at the same place the spelling
                // listed first does.
                if (whole && free && at < best) {
                    best = at;
                    best_size = text.size();
                }
                // Later places of the same spelling cannot be earlier, so the search for it ends
                // here.
                if (whole && free) break;
            }
        }
        // A date the wording does not mention is passed over, and the words stay as they are.
        if (best == std::string::npos) continue;
        const std::string now = ShortDateOf(d.date);
        out.replace(best, best_size, now);
        // Places after the replacement move by the difference in length: when 8 characters become
        // 10 at place 5, a date noted at 30 moves to 32.
        for (auto& r : done)
            if (r.first > best) r.first = r.first + now.size() - best_size;
        done.emplace_back(best, now.size());
    }
    return out;
}

std::string ClauseNumberText(double value) {
    char text[64];
    // Gives the shortest digits that read back as the same double, with a point whatever the
    // locale, so 2.50 becomes "2.5". This suits a formula, where a comma separates arguments.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// ---- reading ----

std::vector<TRawClause> SplitClauseText(std::string_view text, bool* unterminated) {
    std::vector<TRawClause> out;
    if (unterminated) *unterminated = false;
    size_t at = 0;
    while (true) {
        const size_t start = text.find(kClauseStart, at);
        if (start == std::string_view::npos) break;
        // Up to the end that closes it; a pair inside belongs to the clause.
        size_t depth = 0, end = std::string_view::npos;
        // Counts the start marks met inside, so a clause within a clause does not end the outer
        // one at its own end mark.
        for (size_t i = start + 1; i < text.size(); ++i) {
            if (text[i] == kClauseStart) {
                ++depth;
            } else if (text[i] == kClauseEnd) {
                if (depth == 0) {
                    end = i;
                    break;
                }
                --depth;
            }
        }
        if (end == std::string_view::npos) {
            // Reading stops here; the clauses completed before are still returned, and the caller
            // learns of the open one through the flag.
            if (unterminated) *unterminated = true;
            break;
        }
        const std::string_view body = text.substr(start + 1, end - start - 1);
        at = end + 1;
        // A start mark directly followed by its end has no kind and is skipped.
        if (body.empty()) continue;
        TRawClause c;
        c.kind = static_cast<unsigned char>(body[0]);
        // Searched from position 1, because position 0 is the kind byte and could have the same
        // code as the mark. The first value mark divides, so later ones belong to the value.
        const size_t mark = body.find(kClauseValueMark, 1);
        c.text = std::string(body.substr(1, mark == std::string_view::npos ? std::string_view::npos : mark - 1));
        if (mark != std::string_view::npos) c.value = std::string(body.substr(mark + 1));
        out.push_back(std::move(c));
    }
    return out;
}

// Throws when a price, date or real number does not read, and returns null for kinds without a
// control, so callers have to allow for both.
std::unique_ptr<TClauseControl> CreateClauseControl(int kind, const std::string& text, const std::string& value) {
    switch (kind) {
        case kFixedStringClause: return std::make_unique<TFixedStringControl>(text, value);
        case kPriceTypeClause: return std::make_unique<TPriceTypeControl>(text, value);
        case kPriceClause: return std::make_unique<TPriceControl>(text, value);
        case kCompareClause: return std::make_unique<TCompareControl>(text, value);
        case kTimeClause: return std::make_unique<TTimeControl>(text, value);
        case kFixedTimeTypeClause: return std::make_unique<TFixedTimeTypeControl>(text, value);
        case kPriceBetweenClause: return std::make_unique<TPriceBetweenControl>(text, value);
        case kTimeBetweenClause: return std::make_unique<TTimeBetweenControl>(text, value);
        case kTimeAndPriceBetweenClause: return std::make_unique<TTimeAndPriceBetweenControl>(text, value);
        case kBinaryOperatorClause: return std::make_unique<TBinaryOperatorControl>(text, value);
        case kIntegerClause: return std::make_unique<TIntegerControl>(text, value);
        case kPriceTypeCodeClause:
            return std::make_unique<TEntryListControl>(kind, text, value, PriceTypeCodeEntries(value));
        case kOverUnderClause: return std::make_unique<TOverUnderControl>(text, value);
        case kRealClause: return std::make_unique<TRealControl>(text, value);
        // The value is itself the list of choices here, while the price type code above picks one
        // of the fixed lists.
        case kSelectionClause: return std::make_unique<TEntryListControl>(kind, text, value, value);
        default: return nullptr;  // plain text and unknown kinds show nothing
    }
}

void TClauseList::SetClauseText(std::string_view text) {
    // The old controls go first. If a clause throws, the list holds the controls made before it,
    // so a caller that catches should not use the list's texts.
    controls_.clear();
    for (const TRawClause& c : SplitClauseText(text, &unterminated_))
        if (auto control = CreateClauseControl(c.kind, c.text, c.value)) controls_.push_back(std::move(control));
}

std::string TClauseList::GetClauseText() const {
    std::string out;
    // Clauses for which no control was made are absent here, apart from the "bar(" and ")" that
    // the price type control writes itself.
    for (const auto& c : controls_) out += c->GetClauseCode();
    return out;
}

std::string TClauseList::GetFormulaText() const {
    std::string out;
    // The pieces are joined without a separator, so blanks between words have to be in the clauses
    // themselves.
    for (const auto& c : controls_) out += c->GetFormulaText();
    return out;
}

std::string TClauseList::GetDisplayText() const {
    std::string out;
    for (const auto& c : controls_) out += c->GetDisplayText();
    return out;
}

TDecodedClauses DecodeClauseText(std::string_view clause_text) {
    TDecodedClauses out;
    try {
        TClauseList list;
        list.SetClauseText(clause_text);
        out.formula = list.GetFormulaText();
        out.display = list.GetDisplayText();
        // An open clause at the end sets the error but leaves the formula and words of the clauses
        // before it, unlike a clause that throws. Callers should look at the error first.
        if (list.Unterminated()) out.error = "The clause text ends inside a clause that is not closed.";
    } catch (const std::exception& e) {
        // Both texts are emptied, so half a formula is not mistaken for a whole one.
        out.formula.clear();
        out.display.clear();
        out.error = e.what();
    }
    return out;
}

std::string ReadableClauseText(std::string_view clause_text) {
    std::string out;
    for (const TRawClause& raw : SplitClauseText(clause_text)) {
        std::string words;
        try {
            // Each clause is made by itself and not through TClauseList, so one that does not read
            // leaves the others readable.
            const std::unique_ptr<TClauseControl> control = CreateClauseControl(raw.kind, raw.text, raw.value);
            if (control) words = control->GetDisplayText();
        } catch (const std::exception&) {
            // A clause that is refused is shown by its raw text; its part marks become blanks in
            // the loop below.
            words = raw.text;
        }
        // The parts of a compound clause, and a number filled in later.
        for (char& c : words)
            if (static_cast<unsigned char>(c) < ' ') c = ' ';
        words = Trim(words);
        // Clauses without words are left out before the blank is added, so no double blanks arise
        // between the others.
        if (words.empty()) continue;
        if (!out.empty()) out += ' ';
        out += words;
    }
    return out;
}

// ---- the drawn objects' encoders ----

namespace {

// Lets chart code build clauses through the TClauseEncoders interface without depending on the
// studies. It keeps no state, and each method passes straight on to the function of the same name.
class TFormulaClauseEncoders final : public TClauseEncoders {
public:
    std::string EncodeBarPriceClause(const std::string& price_name) override {
        // The qualifier is needed: the bare name would find this method first and call it without
        // end.
        return clauses::EncodeBarPriceClause(price_name);
    }
    std::string EncodeCompareClause(const std::string& op) override { return clauses::EncodeCompareClause(op); }
    std::string EncodeFixedStringClause(const std::string& text, const std::string& value_label) override {
        return clauses::EncodeFixedStringClause(text, value_label);
    }
    std::string EncodePriceClause(int price_type, double price) override {
        return clauses::EncodePriceClause(price_type, price);
    }
    std::string EncodeTimeClause(bool intraday, double date) override {
        return clauses::EncodeTimeClause(intraday, date);
    }
    std::string EncodeFixedTimeTypeClause(bool intraday) override {
        return clauses::EncodeFixedTimeTypeClause(intraday);
    }
    std::string FormatClauseDateTime(bool with_time, double date) override {
        return clauses::FormatClauseDateTime(with_time, date);
    }
    std::string EncodeTimeAndPriceBetweenClause(bool intraday, int price_type, float price1, float price2,
                                                double date1, double date2) override {
        return clauses::EncodeTimeAndPriceBetweenClause(intraday, price_type, price1, price2, date1, date2);
    }
};

}  // namespace

void InstallFormulaClauseEncoders() {
    // Static, because a pointer to it is handed out and must stay valid after this function
    // returns. Calling again installs the same object.
    static TFormulaClauseEncoders encoders;
    InstallClauseEncoders(&encoders);
}

}  // namespace clauses
