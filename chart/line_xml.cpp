// line_xml.cpp — the XML attributes of every drawn-object kind: the base
// attributes in their stored order and each kind's own after them, with the
// defaults that a missing or unreadable attribute takes. Values that would
// make an object unusable (a date that is no calendar day, a pen wider than
// any tool draws, a font too big to draw) read as their default too.
#include "chart/line_xml.h"

#include "chart/line.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/text_objects.h"
#include "chart/time_line.h"
#include "common/civil_date.h"
#include "core/date_locale.h"
#include "core/text_utils.h"
#include "core/time_converter.h"
#include "core/xml_attr.h"

#include <cctype>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace {

// Converts drawn objects to and from XML attributes, and parses the date texts found in older
// files. Each kind's WriteAttributes and ReadAttributes first calls its base class and then
// handles its own fields, so the chain ends in WriteLineAttributes and ReadLineAttributes. On
// reading, values pass through small helpers that swap a bad number for a default. Dates are the
// exception: when the numeric attribute is unusable and an old text is present but cannot be
// parsed, TDateTextError leaves the whole read. Numbers are written with std::to_chars, so the
// stored text does not depend on the locale.
constexpr int kMaxPenWidth = 50;
constexpr int kMaxFontSize = 400;

// An integer attribute within [lo, hi]; anything else gives the default.
int ReadRanged(const pugi::xml_node& e, const char* name, int def, int lo, int hi) {
    const int v = ReadXmlInt(e, name, def);
    // An out-of-range value is replaced, not clamped: a width of 80 against the limit of 50 reads
    // as the default 1, not as 50.
    return v >= lo && v <= hi ? v : def;
}

float ReadSingle(const pugi::xml_node& e, const char* name, float def) {
    const double v = ReadXmlFloat(e, name, def);
    // The range is tested on the double before narrowing, because casting a finite double beyond
    // the float range is undefined behaviour.
    return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : def;
}

// "time1F" as a number; else the "time1" text of older files; else today.
double ReadDate(const pugi::xml_node& e, const char* number_name, const char* text_name) {
    // NaN serves as the default because no stored date can equal it; it fails the isfinite test
    // below and so leads on to the text attribute.
    const double v = ReadXmlFloat(e, number_name, std::numeric_limits<double>::quiet_NaN());
    if (std::isfinite(v) && civil::IsSerialInCalendar(v)) return v;
    const pugi::xml_attribute text = e.attribute(text_name);
    // Truncation drops the time of day, so an object with neither attribute lands on today at
    // midnight.
    if (!text) return std::trunc(NowSerial());
    try {
        return ParseDateTimeText(text.value());
    } catch (const std::invalid_argument&) {
        // The parser knows only the text, so its error is rethrown here with the attribute's name
        // added.
        throw TDateTextError(text_name, text.value());
    }
}

void WriteDate(pugi::xml_node& e, const char* name, double value) {
    char buf[40];
    // std::to_chars writes no terminator, hence the byte held back for it. It gives the shortest
    // digits that read back as the same double; should it fail, the terminator goes to the front
    // and the attribute is empty.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
    *(ec == std::errc() ? p : buf) = '\0';
    e.append_attribute(name).set_value(buf);
}

void WriteFlag(pugi::xml_node& e, const char* name, bool value) { e.append_attribute(name).set_value(value ? "1" : "0"); }

void WriteFont(pugi::xml_node& e, const TTextFont& font) {
    e.append_attribute("fontName").set_value(font.Name.c_str());
    WriteXmlInteger(e, "fontSize", font.Size);
    WriteFlag(e, "italic", font.Italic);
    WriteFlag(e, "bold", font.Bold);
    WriteFlag(e, "underline", font.Underline);
    WriteFlag(e, "strikeout", font.StrikeOut);
}

// The style is cleared before the four flags apply; the colour stays.
void ReadFont(const pugi::xml_node& e, TTextFont& font) {
    font.Name = ReadXmlString(e, "fontName", "Arial");
    font.Size = ReadRanged(e, "fontSize", 12, -kMaxFontSize, kMaxFontSize);
    // Zero lies inside the allowed range of -400 to 400, so ReadRanged lets it through and it
    // needs its own test. Negative sizes are kept.
    if (font.Size == 0) font.Size = 12;
    font.Italic = ReadXmlBool(e, "italic", false);
    font.Bold = ReadXmlBool(e, "bold", false);
    font.Underline = ReadXmlBool(e, "underline", false);
    font.StrikeOut = ReadXmlBool(e, "strikeout", false);
}

// Reads at most max_digits digits from i and moves i past them. The count tells "no digits" apart
// from a value of 0, and the callers' limits of 2 and 4 keep the result from overflowing.
int ReadDigits(const std::string& s, size_t& i, size_t max_digits, size_t& count) {
    int v = 0;
    count = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && count < max_digits) {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++count;
    }
    return v;
}

void SkipSpaces(const std::string& s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

}  // namespace

void WriteXmlSingle(pugi::xml_node& element, const char* name, float value) {
    char buf[32];
    // The float overload matters: 0.1f is written as "0.1", whereas widening to double first would
    // store a long tail of digits.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
    *(ec == std::errc() ? p : buf) = '\0';
    element.append_attribute(name).set_value(buf);
}

void WriteXmlInteger(pugi::xml_node& element, const char* name, int64_t value) {
    char buf[24];
    // The longest 64-bit value takes 20 characters with its sign, so the buffer always suffices.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
    *(ec == std::errc() ? p : buf) = '\0';
    element.append_attribute(name).set_value(buf);
}

namespace {

// The date in digits, in the order of the user's short date format, at i;
// false (i unchanged) when there is none.
bool ReadOrderedDigitDate(const std::string& text, size_t& i, int64_t& date) {
    // Collects the first occurrence of each field letter, so "dd.MM.yyyy" becomes "dmy" and
    // "yyyy-MM-dd" becomes "ymd". Repeated letters and separators are dropped.
    std::string order;
    for (char c : CurrentDateLocale().ShortDateFormat) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
    }
    // A format that lacks one of the three fields gives no usable order, so month, day, year is
    // assumed.
    if (order.size() != 3) order = "mdy";
    // Works on a copy of the position, so that after a failure the caller can try another reading
    // from the same place.
    size_t at = i;
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        size_t count = 0;
        const int v = ReadDigits(text, at, 4, count);
        if (count == 0) return false;
        if (order[static_cast<size_t>(k)] == 'd') day = v;
        else if (order[static_cast<size_t>(k)] == 'm') month = v;
        else year = count <= 2 ? civil::YearOfTwoDigits(v) : v;
        if (k < 2) {
            // The separator may be any one character except a digit or a space. A digit here means
            // a run longer than four; a space rejects "11 Dec 2026" early and leaves it to the
            // written-date reading.
            if (at >= text.size() || std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == ' ') return false;
            ++at;  // the date separator
        }
    }
    // Also catches digits in another order than the user's: under "mdy", "2026-12-11" gives month
    // 2026 and is refused, so the caller falls back to the other reading.
    if (!civil::IsValidDate(year, month, day)) return false;
    date = civil::SerialFromYmd(year, month, day);
    i = at;
    return true;
}

}  // namespace

// Parses in stages that share the position i: date, optional time, optional AM or PM, then a check
// that nothing is left. With the order "mdy", "11/12/2026 3:05 PM" gives 12 November 2026 at
// 15:05.
double ParseDateTimeText(const std::string& text) {
    const auto fail = [&]() { return std::invalid_argument("not a date: " + text); };
    size_t i = 0;
    SkipSpaces(text, i);
    int64_t date = 0;
    if (!ReadOrderedDigitDate(text, i, date)) {
        // A short date with the month's name ("11 Dec 2026") or written
        // under another locale: the readings of a date this program wrote.
        try {
            size_t end = 0;
            // The parser sees only the text from i onwards, so the end it reports is relative to i
            // and is added to it, not assigned.
            date = static_cast<int64_t>(ParseWrittenDatePrefix(std::string_view(text).substr(i), end));
            i += end;
        } catch (const std::runtime_error&) {  // EConvertError
            throw fail();
        }
    }
    SkipSpaces(text, i);
    if (i == text.size()) return static_cast<double>(date);
    size_t count = 0;
    int hour = ReadDigits(text, i, 2, count);
    // The hour may have one or two digits but needs a colon after it, so "3 PM" fails; minutes and
    // seconds need exactly two digits, so "9:5" fails too.
    if (count == 0 || i >= text.size() || text[i] != ':') throw fail();
    ++i;
    const int minute = ReadDigits(text, i, 2, count);
    if (count != 2) throw fail();
    int second = 0;
    if (i < text.size() && text[i] == ':') {
        ++i;
        second = ReadDigits(text, i, 2, count);
        if (count != 2) throw fail();
    }
    SkipSpaces(text, i);
    if (i + 2 <= text.size()) {
        const std::string ampm = {static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))),
                                  static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])))};
        if (ampm == "AM" || ampm == "PM") {
            // Checked before the conversion, since the modulo would hide a bad hour: 15 PM would
            // otherwise turn into 15.
            if (hour < 1 || hour > 12) throw fail();
            // Twelve counts as zero before the half-day is added: 12 AM gives 0, 12 PM gives 12
            // and 3 PM gives 15.
            hour = hour % 12 + (ampm == "PM" ? 12 : 0);
            i += 2;
            SkipSpaces(text, i);
        }
    }
    // Trailing text fails the whole parse. The hour limit matters for times without AM or PM, as
    // the others are already within 0 to 23.
    if (i != text.size() || hour > 23 || minute > 59 || second > 59) throw fail();
    return civil::SerialDateTime(date, civil::SerialTime(hour, minute, second));
}

// The text is a parameter because TPivotLabel stores its Label in that attribute, while TLine
// passes its own Text.
void WriteLineAttributes(const TLine& line, pugi::xml_node& e, const std::string& text) {
    WriteXmlInteger(e, "width", line.Width);
    WriteXmlInteger(e, "color", line.Color);
    WriteXmlInteger(e, "penStyle", line.PenStyle);
    WriteXmlInteger(e, "extension", line.Extension);
    WriteXmlInteger(e, "labelType", line.LabelType);
    e.append_attribute("text").set_value(text.c_str());
    WriteDate(e, "time1F", line.Point1.Date);
    WriteXmlSingle(e, "price1", line.Point1.Price);
    WriteDate(e, "time2F", line.Point2.Date);
    WriteXmlSingle(e, "price2", line.Point2.Price);
}

void ReadLineAttributes(TLine& line, const pugi::xml_node& e) {
    line.Width = ReadRanged(e, "width", 1, 0, kMaxPenWidth);
    line.Color = ReadXmlInt(e, "color", 0);
    // The limits here and on the next two attributes fit in a byte, so the casts lose nothing.
    line.PenStyle = static_cast<uint8_t>(ReadRanged(e, "penStyle", 0, 0, 6));
    line.Extension = static_cast<uint8_t>(ReadRanged(e, "extension", 1, 0, 255));
    line.LabelType = static_cast<uint8_t>(ReadRanged(e, "labelType", 1, 0, 255));
    line.Text = ReadXmlString(e, "text", "");
    // May throw after the fields above were already set, which leaves the line partly read; the
    // caller must not keep such an object.
    line.Point1.Date = ReadDate(e, "time1F", "time1");
    line.Point1.Price = ReadSingle(e, "price1", 0);
    line.Point2.Date = ReadDate(e, "time2F", "time2");
    line.Point2.Price = ReadSingle(e, "price2", 0);
}

// ---- the base and the line kinds ----

void TLine::WriteAttributes(pugi::xml_node& element) const { WriteLineAttributes(*this, element, Text); }
void TLine::ReadAttributes(const pugi::xml_node& element) { ReadLineAttributes(*this, element); }

void TLine::WriteElement(pugi::xml_node& parent) const {
    // The name and the attributes both come from virtual calls, so a kind that overrides those two
    // is stored correctly without its own WriteElement.
    pugi::xml_node element = parent.append_child(ElementName());
    WriteAttributes(element);
}

void TLine::ReadElement(const pugi::xml_node& element) { ReadAttributes(element); }

void TPrice::WriteAttributes(pugi::xml_node& element) const {
    // The base goes first so that the shared attributes precede this kind's own in the element.
    TTrend::WriteAttributes(element);
    WriteXmlInteger(element, "endOfWave", EndOfWave);
    WriteFlag(element, "usePercent", UsePercent);
    WriteFlag(element, "useClose", UseClose);
    WriteXmlSingle(element, "value", Value);
}

void TPrice::ReadAttributes(const pugi::xml_node& element) {
    TTrend::ReadAttributes(element);
    EndOfWave = static_cast<uint8_t>(ReadRanged(element, "endOfWave", 1, 0, 255));
    UsePercent = ReadXmlBool(element, "usePercent", false);
    UseClose = ReadXmlBool(element, "useClose", false);
    Value = ReadSingle(element, "value", 0);
}

void TTime::WriteAttributes(pugi::xml_node& element) const {
    TTrend::WriteAttributes(element);
    WriteXmlSingle(element, "value", TTrend::Value);
}

void TTime::ReadAttributes(const pugi::xml_node& element) {
    TTrend::ReadAttributes(element);
    // A missing value reads as 1 here, but as 0 for TPrice.
    TTrend::Value = ReadSingle(element, "value", 1);
}

// ---- sets ----

void TPTSqrLineSet::WriteAttributes(pugi::xml_node& element) const {
    TLineSet::WriteAttributes(element);
    WriteFlag(element, "ticks", Ticks);
    WriteFlag(element, "showLabel", ShowLabel);
    WriteFlag(element, "drawBorder", DrawBorder);
}

void TPTSqrLineSet::ReadAttributes(const pugi::xml_node& element) {
    TLineSet::ReadAttributes(element);
    // The three flags default to off, the same state the reading constructor leaves.
    Ticks = ReadXmlBool(element, "ticks", false);
    ShowLabel = ReadXmlBool(element, "showLabel", false);
    DrawBorder = ReadXmlBool(element, "drawBorder", false);
}

// ---- text objects ----

void TBarLabel::WriteAttributes(pugi::xml_node& element) const {
    TTime::WriteAttributes(element);
    WriteXmlSingle(element, "barPrice", BarPrice);
    WriteFlag(element, "showDate", Options.Date);
    WriteFlag(element, "showPrice", Options.Price);
    WriteFlag(element, "showPriceChange", Options.PriceChange);
    WriteFlag(element, "showPercentChange", Options.PercentChange);
    WriteFlag(element, "showDeltaTD", Options.DeltaTD);
    WriteFlag(element, "showDeltaCD", Options.DeltaCD);
    WriteFlag(element, "showClose", Options.ShowClose);
    WriteFlag(element, "showROC", Options.ROC);
}

void TBarLabel::ReadAttributes(const pugi::xml_node& element) {
    TTime::ReadAttributes(element);
    BarPrice = ReadSingle(element, "barPrice", 0);
    // Unlike the flags of the price-time square, these default to on, so an element without them
    // shows every part of the label.
    Options.Date = ReadXmlBool(element, "showDate", true);
    Options.Price = ReadXmlBool(element, "showPrice", true);
    Options.PriceChange = ReadXmlBool(element, "showPriceChange", true);
    Options.PercentChange = ReadXmlBool(element, "showPercentChange", true);
    Options.DeltaTD = ReadXmlBool(element, "showDeltaTD", true);
    Options.DeltaCD = ReadXmlBool(element, "showDeltaCD", true);
    Options.ShowClose = ReadXmlBool(element, "showClose", true);
    Options.ROC = ReadXmlBool(element, "showROC", true);
}

void TText::WriteAttributes(pugi::xml_node& element) const {
    TLine::WriteAttributes(element);
    WriteXmlInteger(element, "textWidth", TextWidth);
    WriteXmlInteger(element, "textHeight", TextHeight);
    WriteFont(element, Font);
    element.append_attribute("textLines").set_value(GetLines().c_str());
}

void TText::ReadAttributes(const pugi::xml_node& element) {
    TLine::ReadAttributes(element);
    // The base read must come first, because these two calls take the date and price it has just
    // put in Point1.
    SetTime(Point1.Date);
    SetPrice(Point1.Price);
    TextWidth = ReadXmlInt(element, "textWidth", 10);
    TextHeight = ReadXmlInt(element, "textHeight", 10);
    ReadFont(element, Font);
    // The font's colour has no attribute of its own, and ReadFont leaves it alone, so it is taken
    // from the line colour read above.
    Font.Color = Color;
    Lines.clear();
    const std::string text = ReadXmlString(element, "textLines", "");
    // Returning here keeps the list empty; going on would add one blank line.
    if (text.empty()) return;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            Lines.push_back(line);
            line.clear();
            // Skips the second half of a CR LF pair so that it counts as one break: "a\r\nb\rc"
            // gives the three lines a, b and c.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // The last line has no break after it and is added here. Text ending in a break therefore
    // yields a final blank line.
    Lines.push_back(line);
}

void TPivotLabel::WriteAttributes(pugi::xml_node& element) const {
    // Calls the shared writer directly, since TLine::WriteAttributes would store Text instead of
    // Label.
    WriteLineAttributes(*this, element, Label);
    WriteFont(element, Font);
}

void TPivotLabel::ReadAttributes(const pugi::xml_node& element) {
    TLine::ReadAttributes(element);
    SetTime(Point1.Date);
    SetPrice(Point1.Price);
    // The stored label comes back through the "text" attribute, which the base read placed in
    // Text; Label is then derived from it.
    Label = CutPivotLabel(Text);
    ReadFont(element, Font);
}
