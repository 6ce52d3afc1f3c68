// text_utils.h — small text, number and date helpers shared by every part of
// the main program. Numbers in settings, XML attributes and set files are read
// here without regard to the user's locale: "." or "," may be the decimal
// separator, so files written under any locale read back the same.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A text that is not the number, date or time it should be. The message is
// what the user sees.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Line break used inside message texts: a line feed, then a carriage return.
inline constexpr const char* kLineBreak = "\n\r";

// ---- numbers ----
// "." is the decimal separator when present, otherwise ","; surrounding blanks
// are skipped; anything else (thousands separators, an empty text) throws.
double StrToFloatAnySep(std::string_view text);
// Keeps digits, a leading "-" and the first "." ("0" put before a leading ".");
// an empty result or a lone "-" gives "0". "$1,234.50" gives "1234.50".
std::string ExtractNumberText(std::string_view text);
// ExtractNumberText, then converted with "." as separator.
double ParseNumberText(std::string_view text);

// ---- text ----
std::string RemoveSpaces(std::string_view text);
std::string RemoveChar(std::string_view text, char c);
std::string ReplaceChar(std::string_view text, char c, char replacement);
inline std::string RemoveCharacter(std::string_view text, char c) { return RemoveChar(text, c); }
inline std::string DeleteSpaces(std::string_view text) { return RemoveSpaces(text); }
std::string Trim(std::string_view text);
// Trims `text`, then moves its front into `token` up to the first character of
// `separators` (dropped); the rest of `text` is left untrimmed. Without a
// separator the token is the whole trimmed text and `text` becomes empty.
void NextToken(std::string& text, std::string_view separators, std::string& token);
struct FourFields { std::string a, b, c, d; };
// Four NextToken calls with tab and comma; missing fields are empty.
FourFields SplitFourFields(std::string_view line);
struct HeadTail { std::string head, tail; };
HeadTail SplitAtFirst(std::string_view text, std::string_view separator);
// Repeated SplitAtFirst: a trailing separator adds no empty item, a leading one
// adds an empty first item, an empty text gives an empty list.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
// When the text has 2+ characters and `separator` occurs after the first:
// returns the part before it and leaves the rest in `text`; else "" and `text`
// unchanged.
std::string SplitFirstField(std::string& text, char separator);
// 0 when the shorter text equals the start of the longer, ignoring ASCII case.
int CompareTextPrefix(std::string_view a, std::string_view b);
std::string CommaIfNotEmpty(std::string_view text);
// File name without its folder ("\" or "/") and without everything from its first ".".
std::string FileNameNoExt(std::string_view path);
std::string ByteToStr(int value);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// "ver " and the four parts of the program's version joined by ".".
std::string GetVersionText();

// ---- ranges ----
bool InRangeInt(int value, int a, int b);
bool InRangeFloat(double value, double a, double b);
void SwapInts(int& a, int& b);
void SwapDoubles(double& a, double& b);
double LnOf(double x);
double ExpOf(double x);

// ---- dates (days since 30 December 1899, time of day as the fraction) ----
double EncodeDate(int year, int month, int day);  // throws EConvertError on an invalid date
double EncodeTime(int hour, int minute, int second = 0, int msec = 0);
int MinutesOfDay(double date_time);
int YearOfDate(double date_time);
int MonthOfDate(double date_time);
int DayOfDate(double date_time);
int QuarterOfDate(double date_time);
// Whole days / 7, truncated: a running week number, weeks Saturday to Friday.
int WeekIndex(double date_time);
// "h:mm" on the 24-hour clock; 1440 or more throws EConvertError.
std::string MinutesToTimeStr(int minutes);
// First character of the format that is not an ASCII letter, else "/".
char DateSeparatorOf(std::string_view date_format);
// The run of year letters replaced by one "yyyy" where the first stood.
std::string FourDigitYearFormat(std::string_view date_format);
// The user's short date format where it writes the day, the month and the
// year as numbers alone (one run of each: d or dd, m or mm, yy or yyyy, and
// no other letter); else the English "M/d/yyyy", as a format that names the
// month gives no order of numbers to follow. A date typed in numbers is read
// in its order, in a date field and in a formula alike.
std::string NumericShortDateFormat();
// Whether a slash date that is not year first ("10/02/2026") reads day
// first: where the order above puts the day before the month. A year-first
// order leaves the two numbers before the year in month-day order.
bool SlashDateDayFirst();
// A date from a text of digits laid out like `short_date_format`: equal
// lengths, a digit at every position; digits under D, M and Y (any case) form
// day, month and year. Throws EConvertError "Invalide Date Time Format: <text>".
double ParseDigitDate(std::string_view text, std::string_view short_date_format);
// The same laid out like the user's short date format (CurrentDateLocale).
double ParseDigitDate(std::string_view text);
// A date from a text laid out like `short_date_format` ("1/3/2022" under
// "M/d/yyyy", "3 Jan 2022" under "d mmm yyyy"): its d, m and y runs in the
// format's order, each of one to four digits, a month run of three or more
// letters written as the month's name (the user's or the English, long or
// short) or its number, a weekday name where the format writes one, and the
// format's separators as they stand (a blank takes any number of blanks);
// the year is taken as written. Throws EConvertError "Invalide Date Time
// Format: <text>" for anything else.
double ParseShortDate(std::string_view text, std::string_view short_date_format);
// The same at the start of `text` (blanks before it skipped): `end` is where
// the date ends, and what follows is the caller's (a time of day).
double ParseShortDatePrefix(std::string_view text, std::string_view short_date_format, size_t& end);
// A date that this program wrote, at the start of `text` and followed by
// its end or a blank: year first with slashes (2027/03/14), the one form it
// writes now and read so under every locale, or, as earlier builds wrote it,
// some user's short date: read in the user's short date format first, then
// in the forms other locales write (day.month.year, month/day/year, year
// first, the month's name, day/month/year last), so a text stored under
// another locale still reads. `end` as above.
double ParseWrittenDatePrefix(std::string_view text, size_t& end);
// Every day such a text can mean, in that order of preference, each with
// where its date ends: one for the program's own form and for a text only
// one form reads; more where the writer's order of day and month is not
// known (11/12/2026). Empty when no form reads it.
struct TWrittenDate {
    double date = 0;
    size_t end = 0;
};
std::vector<TWrittenDate> WrittenDateReadings(std::string_view text);

// Order of interval texts: numbers of minutes by value first, then DAILY,
// other words, MONTHLY last. <0, 0, >0 like strcmp.
int CompareIntervals(std::string_view a, std::string_view b);
