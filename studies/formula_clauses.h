// formula_clauses.h — clause texts: a formula kept as a row of clauses, each
// a stretch of the formula with a kind, a text and a value, so that it can be
// shown as words and only its variable parts edited. A clause is
//   char 1, the kind (a character of code 3 to 22), the text, char 8, the
//   value, char 2
// and a clause text is any number of them in a row (characters between
// clauses are ignored). Inside the text or value of a compound clause char 15
// separates the parts; char 19 stands for a number filled in later
// (ReplaceClauseNumber). Here are the builders, the clause models that turn a
// clause back into formula and display text and describe their editors, and
// the reading of a whole clause text. No windows: the portfolio scanner
// decodes clause texts without one; the clause editor frame shows these.
#pragma once
#include "chart/clause_encoders.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>


namespace clauses {

inline constexpr char kClauseStart = '\x01';
inline constexpr char kClauseEnd = '\x02';
inline constexpr char kClauseValueMark = '\x08';
inline constexpr char kClausePartMark = '\x0F';
inline constexpr char kClauseNumberMark = '\x13';

enum TClauseKind : int {
    kFixedStringClause = 3,
    kPlainTextClause = 4,
    kPriceTypeClause = 5,
    kPriceClause = 6,
    kCompareClause = 7,
    kTimeClause = 9,
    kFixedTimeTypeClause = 10,
    kPriceBetweenClause = 11,
    kTimeBetweenClause = 12,
    kTimeAndPriceBetweenClause = 13,
    kBinaryOperatorClause = 16,
    kIntegerClause = 17,
    kPriceTypeCodeClause = 18,
    kOverUnderClause = 20,
    kRealClause = 21,
    kSelectionClause = 22,
};

// ---- builders ----
std::string EncodeClause(int kind, std::string_view text, std::string_view value);
std::string EncodeFixedStringClause(const std::string& text, const std::string& value);
// "bar(", the price name, ")": the price of the bar.
std::string EncodeBarPriceClause(const std::string& price_name);
std::string EncodePriceClause(int price_format, double price);
std::string EncodeCompareClause(const std::string& op);
std::string EncodeTimeClause(bool with_time, double date);
std::string EncodeFixedTimeTypeClause(bool with_time);
std::string EncodePriceBetweenClause(const std::string& op1, const std::string& op2, int price_format, double price1,
                                     double price2);
std::string EncodeTimeBetweenClause(const std::string& op1, const std::string& op2, bool with_time, double date1,
                                    double date2);
std::string EncodeTimeAndPriceBetweenClause(bool with_time, int price_format, double price1, double price2,
                                            double date1, double date2);
std::string EncodeIntegerClause(const std::string& text);
std::string EncodePriceTypeCodeClause(const std::string& text, const std::string& code);
std::string EncodeOverUnderClause(int number);
std::string EncodeRealClause(double value);
std::string EncodeSelectionClause(const std::string& text, const std::string& value);

// A day as the formula language reads it whatever the user's locale:
// "yyyy/mm/dd", year first (2027/03/14).
std::string FormulaDateText(double date);
// The date as a formula expression: FormulaDateText, and with the time
// "(" that "+hh:nnAM/PM)". The clause's own text keeps the date so too
// (StoredClauseDate) and shows it in the user's short date.
std::string FormatClauseDateTime(bool with_time, double date);
// A clause's date as it is kept in the clause text, whatever the locale:
// FormulaDateText, with " hh:nnAM/PM" or " hh:nn" after it.
std::string StoredClauseDate(double date, bool with_time, bool am_pm);
// The date as the user reads it: the short date of the date locale, with
// " hh:nnAM/PM" or " hh:nn" after it.
std::string ClauseDateText(double date, bool with_time, bool am_pm);
// Reads what StoredClauseDate writes (either time form) under every locale,
// and the short dates earlier builds kept in clause texts, also where they
// were written under another locale (ParseWrittenDatePrefix); throws
// EConvertError.
double ParseClauseDate(const std::string& text);

// A clause text whose dates are all in the stored form. A date an earlier
// build kept in the writer's short date is read as ParseClauseDate reads it,
// except where its order of day and month is not known (11/12/2026): when
// the formula stored beside it names one of its readings in the year-first
// form, that is the day it meant; else the order the rest of its file shows. `dates` lists the clauses' dates in order, each
// with its date text as the clause held it (without the time), the date and
// the time's form; a clause text that does not read is given back as it is.
struct TSettledDate {
    std::string written;
    double date = 0;
    bool with_time = false, am_pm = false;
};
struct TSettledClauses {
    std::string text;
    std::vector<TSettledDate> dates;
};
// The order of day and month of the slash dates a file's texts write, where
// some date tells it (14/3/2027 is day first, 3/14/2027 month first) and no
// other says otherwise.
enum class TSlashOrder { kUnknown, kMonthFirst, kDayFirst };
TSlashOrder SlashOrderOf(const std::vector<std::string>& texts);
// Without a year-first date beside it, a date of no known order takes
// `file_order` when that is known.
TSettledClauses SettleClauseDates(const std::string& clause_text, const std::string& stored_formula,
                                  TSlashOrder file_order = TSlashOrder::kUnknown);
// A condition's shown text (an alert's user formula, the display text of its
// clauses as some user's locale showed it) with each of the clauses' dates,
// where it names it as the clause held it or in a numeric short date of any
// locale, in this user's short date instead; the rest as it stands.
std::string FollowClauseDates(const std::string& shown, const std::vector<TSettledDate>& dates);
// A number as the shortest decimal text that reads back to it.
std::string ClauseNumberText(double value);

// Every char 19 of the text replaced by the number in decimal (the drawn
// objects' own, declared with their encoder interface).
using ::ReplaceClauseNumber;

// ---- reading ----
struct TRawClause {
    int kind = 0;
    std::string text, value;
};
// The clauses of a text in order. A clause not closed by the end of the text
// is dropped and `unterminated` set.
std::vector<TRawClause> SplitClauseText(std::string_view text, bool* unterminated = nullptr);

// The editor a clause shows on a click.
enum class TClauseEditorKind { kNone, kCombo, kSpin, kPrice, kDate, kReal };

struct TClauseEditorInfo {
    TClauseEditorKind kind = TClauseEditorKind::kNone;
    int width = 0;                    // 0: the editor's own
    std::vector<std::string> items;   // combo entries
    int current = -1;                 // combo entry shown
    int minimum = 0, maximum = 0;     // spin range
    double number = 0;                // spin, real, price or date-time value
    int price_format = 2;
    bool with_time = false;           // date editor
};

// What an editor gives back when its edit ends: the entry chosen or the
// number entered (price, date-time, integer or real).
struct TClauseEditResult {
    int index = -1;
    std::string text;
    double number = 0;
};

// One clause as a model: its three texts, and, for those shown as labels,
// what editor it takes and how an edit changes it. A compound clause is
// shown as the labels of its parts.
class TClauseControl {
public:
    TClauseControl(std::string text, std::string value) : text_(std::move(text)), value_(std::move(value)) {}
    virtual ~TClauseControl() = default;

    virtual std::string GetClauseCode() const { return {}; }
    virtual std::string GetFormulaText() const { return text_; }
    virtual std::string GetDisplayText() const { return text_; }
    // The controls shown as labels, in order (a compound: its parts).
    virtual void CollectLabels(std::vector<TClauseControl*>& out) { out.push_back(this); }
    // kNone: a black label that cannot be edited.
    virtual TClauseEditorInfo EditorInfo() const { return {}; }
    virtual void EndEdit(const TClauseEditResult&) {}
    // A compound's parts rebuild its text after an edit.
    virtual void PartsChanged() {}

    bool Editable() const { return EditorInfo().kind != TClauseEditorKind::kNone; }
    const std::string& Text() const { return text_; }
    const std::string& Value() const { return value_; }
    void SetOwner(TClauseControl* owner) { owner_ = owner; }

protected:
    void Changed() {
        if (owner_) owner_->PartsChanged();
    }
    std::string text_, value_;
    TClauseControl* owner_ = nullptr;
};

// The control of a kind; nullptr for a kind without one (then the clause is
// dropped). Throws when a price, date or number cannot be read.
std::unique_ptr<TClauseControl> CreateClauseControl(int kind, const std::string& text, const std::string& value);

// The clause controls of a clause text, in order.
class TClauseList {
public:
    // Reads the text; `unterminated` tells whether its end cut a clause off.
    void SetClauseText(std::string_view text);
    void Clear() { controls_.clear(); }
    std::string GetClauseText() const;
    std::string GetFormulaText() const;
    std::string GetDisplayText() const;
    const std::vector<std::unique_ptr<TClauseControl>>& Controls() const { return controls_; }
    bool Unterminated() const { return unterminated_; }

private:
    std::vector<std::unique_ptr<TClauseControl>> controls_;
    bool unterminated_ = false;
};

struct TDecodedClauses {
    std::string formula, display;
    std::string error;  // empty when the whole text was read
};
// The formula and display texts of a clause text, without a window; a text
// that cannot be read gives empty texts and the error.
TDecodedClauses DecodeClauseText(std::string_view clause_text);
// A clause text as words for a reader, also one that cannot be read: each
// clause as it shows, one that cannot be read as its stored text; empty for a
// text without clauses.
std::string ReadableClauseText(std::string_view clause_text);

// Makes these builders the ones the drawn objects' alert formulas use.
void InstallFormulaClauseEncoders();

}  // namespace clauses
