// codec_test.cpp — MBF numbers, disk dates and times, fields masks, text
// helpers and the date and time exports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/tests/comma_locale.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/kxdb91.h"

namespace {

// Checks number, date, time, mask and text conversions, mostly through tables of inputs with the
// results they must give. Dates are yyyymmdd and times hours * 100000 + minutes * 1000 + ticks, so
// 1030123 is 10:30 with ticks 123. The date tests share the library's regional settings: they
// reset them, change a copy and store it back, while TTimeLocale and TUserKeys switch the locale
// and the configuration folder for their own scope. Outputs often start at -1, so a call that
// writes nothing fails the check.
struct MbfCase { float value; uint8_t bytes[4]; };
const MbfCase kMbf[] = {
    {1.0f, {0x00, 0x00, 0x00, 0x81}},
    {-1.0f, {0x00, 0x00, 0x80, 0x81}},
    {0.5f, {0x00, 0x00, 0x00, 0x80}},
    {10.0f, {0x00, 0x00, 0x20, 0x84}},
    {0.0f, {0x00, 0x00, 0x00, 0x00}},
    {1050103.0f, {0xB8, 0x2F, 0x00, 0x95}},
};

TEST(Mbf, ConvertsBothWays) {
    for (const auto& c : kMbf) {
        uint8_t out[4];
        KXDB2_FloatToMbf(out, c.value);
        EXPECT_EQ(0, std::memcmp(out, c.bytes, 4)) << c.value;
        // A value absent from the table, so a conversion that writes nothing fails even for 0.
        float back = -7;
        KXDB2_MbfToFloat(&back, c.bytes, 0);
        EXPECT_EQ(back, c.value) << c.value;
    }
}

TEST(Mbf, OutOfRangeValuesBecomeZeroAndClampingLimits) {
    uint8_t out[4];
    KXDB2_FloatToMbf(out, INFINITY);
    EXPECT_EQ(0u, out[0] | out[1] | out[2] | out[3]);
    KXDB2_FloatToMbf(out, NAN);
    // In MBF a zero in the last byte, the exponent, already means zero, whatever the mantissa
    // bytes hold.
    EXPECT_EQ(0u, out[3]);
    // Exponent byte 2 with an almost full mantissa lies just under 2^-126, below the smallest
    // normal float; it must come back as 0, not as a denormal.
    const uint8_t tiny[4] = {0xFF, 0xFF, 0x7F, 0x02};
    float v = 5;
    KXDB2_MbfToFloat(&v, tiny, 0);
    EXPECT_EQ(0.0f, v);
    // The mode picks the range: 0 that of a float, 1 capped at the largest signed 32-bit value, 2
    // from 0 to the largest unsigned one. A float cannot hold 2147483647 or 4294967295 exactly, so
    // both sides of the comparison round up to the next power of two.
    struct { float in; int mode; float out; } cases[] = {
        {INFINITY, 0, 3.4028235e38f}, {5e9f, 1, 2147483647.0f}, {5e9f, 2, 4294967295.0f},
        {-5.0f, 2, 0.0f}, {NAN, 0, 0.0f}, {1e-40f, 0, 0.0f},
    };
    for (auto& c : cases) {
        float x = c.in;
        KXDB2_ValidateFloat(&x, c.mode);
        EXPECT_EQ(c.out, x) << c.in << " mode " << c.mode;
    }
}

TEST(DiskForms, TimesAndDatesRoundTrip) {
    // The disk form moves the hundreds digit of the ticks to the front and leaves the other two at
    // the end: 930123 is 09:30 with ticks 123, giving 1, 0930, 23. With no hundreds the front
    // digit vanishes, as in 103000.
    struct { int32_t time; int32_t disk; } times[] = {
        {930123, 1093023}, {1030123, 1103023}, {1030000, 103000}, {0, 0}, {2359999, 9235999},
    };
    for (auto& c : times) {
        EXPECT_EQ(c.disk, kxdb::TimeToDiskTime(c.time)) << c.time;
        EXPECT_EQ(c.time, kxdb::DiskTimeToTime(c.disk)) << c.disk;
    }
    // The disk date is the date less 19000000, which turns negative before 1900: 18991231 gives
    // -8769.
    struct { int32_t date; float disk; } dates[] = {{19991231, 991231.0f}, {20000103, 1000103.0f}, {18991231, -8769.0f}};
    for (auto& c : dates) {
        EXPECT_EQ(c.disk, kxdb::DateToDiskDate(c.date));
        EXPECT_EQ(c.date, kxdb::DiskDateToDate(c.disk));
    }
}

TEST(Records, IntradayRecordEncodesEveryFieldInOrder) {
    KXDBPriceRecord r{};
    r.date = 20050404;
    r.time = 1030123;
    r.open = 1; r.high = 4; r.low = 0.5f; r.close = 2; r.volume = 1000; r.open_interest = 10;
    uint8_t disk[32];
    // With the full mask the record is eight 4-byte numbers, 32 bytes in all, with the date at
    // offset 0 and the time at offset 4.
    kxdb::EncodeRecord(r, 0xFF, disk);
    float first;
    KXDB2_MbfToFloat(&first, disk, 0);
    // 20050404 less 19000000.
    EXPECT_EQ(1050404.0f, first);
    KXDB2_MbfToFloat(&first, disk + 4, 0);
    EXPECT_EQ(1103023.0f, first);
    KXDBPriceRecord back{};
    kxdb::DecodeRecord(disk, 0xFF, back);
    EXPECT_EQ(r.date, back.date);
    EXPECT_EQ(r.time, back.time);
    EXPECT_EQ(r.low, back.low);
    EXPECT_EQ(r.open_interest, back.open_interest);
    // Decoding reports the mask it was given, so the caller can tell which fields were filled.
    EXPECT_EQ(0xFF, back.fields);
}

TEST(Masks, StandardMaskByFieldsAndPeriodicity) {
    // Each count gives a daily and an intraday mask. The intraday one spends one field on the top
    // bit, so 5 fields are 0x1F daily but 0x8F intraday, four low bits and the top one. Daily
    // stops at seven bits even for 8 fields, and counts outside 4 to 8 give 0.
    struct { int n; uint16_t daily, intraday; } cases[] = {
        {4, 0x0F, 0x87}, {5, 0x1F, 0x8F}, {6, 0x3F, 0x9F}, {7, 0x7F, 0xBF}, {8, 0x7F, 0xFF}, {3, 0, 0}, {9, 0, 0}};
    for (auto& c : cases) {
        EXPECT_EQ(c.daily, kxdb::StandardMask(c.n, false)) << c.n;
        EXPECT_EQ(c.intraday, kxdb::StandardMask(c.n, true)) << c.n;
    }
    EXPECT_EQ(8, KXDB2_CountFieldBits(0xFF));
}

TEST(Records, EmptyPriceRecords) {
    // A 32767 in the open alone does not make a record empty: the third row has a real high and
    // low and counts as filled, while the second, with both at 0, is empty despite its close of 5.
    struct { float open, high, low, close; int empty; } cases[] = {
        {0, 32767, 32767, 32767, 1}, {32767, 0, 0, 5, 1}, {32767, 5, 4, 5, 0}, {1, 2, 0.5f, 1.5f, 0}};
    for (auto& c : cases) {
        KXDBPriceRecord r{};
        r.open = c.open; r.high = c.high; r.low = c.low; r.close = c.close;
        EXPECT_EQ(c.empty, KXDB2_IsEmptyPriceRecord(&r)) << c.open << " " << c.high;
    }
}

TEST(Text, TrimPadAndSplit) {
    char out[16];
    // The tab inside the text is dropped as well as the spaces at the end.
    KXDB2_CopyTrimmedText(out, "AB\tC  ", 6);
    EXPECT_STREQ("ABC", out);
    char padded[8] = "AB";
    KXDB2_PadText(padded, '*', 5);
    EXPECT_STREQ("AB***", padded);
    char a[16], b[16], op;
    // A composite is 0xDB, the first symbol, 0xB3, the second symbol and the operator as the last
    // character; a text without the lead byte is taken as one plain symbol.
    EXPECT_EQ(0, KXDB2_SplitCompositeSymbol(a, b, &op, "\xDB" "IBM\xB3" "MSFT-"));
    EXPECT_STREQ("IBM", a);
    EXPECT_STREQ("MSFT", b);
    EXPECT_EQ('-', op);
    EXPECT_EQ(0, KXDB2_SplitCompositeSymbol(a, b, &op, "IBM"));
    EXPECT_STREQ("IBM", a);
    // Fifteen characters are one too many: a symbol has room for 14 and its terminator.
    EXPECT_EQ(-224, KXDB2_SplitCompositeSymbol(a, b, &op, "ABCDEFGHIJKLMNO"));
    EXPECT_EQ(-224, KXDB2_SplitCompositeSymbol(a, b, &op, "\xDB" "IBM\xB3" "MSFT="));
}

TEST(Dates, ValidityAndArithmetic) {
    // The cases cover the leap rule for centuries (2000 has a 29 February, 1900 has not) and the
    // accepted years, with 1800 inside and 2201 outside. Without the full flag the short form
    // counted from 1900 passes too: 1000101 is 1 January 2000.
    struct { int32_t date; int full; int rc; } dates[] = {
        {20000229, 1, 0}, {19000229, 1, -175}, {22010101, 1, -175}, {18000101, 1, 0}, {1000101, 0, 0}, {0, 0, -175}};
    for (auto& c : dates) EXPECT_EQ(c.rc, KXDB2_ValidateDate(c.date, c.full)) << c.date;
    struct { int32_t time; int ticks; int rc; } times[] = {{2359999, 1, 0}, {235959, 0, 0}, {1060000, 1, -174}};
    for (auto& c : times) EXPECT_EQ(c.rc, KXDB2_ValidateTime(c.time, c.ticks)) << c.time;
    EXPECT_EQ(730497, kxdb::DayNumber(20000101));
    // 4 April 2005 was a Monday, so the week starts with Monday as 0.
    EXPECT_EQ(0, kxdb::DayOfWeek(20050404));
    int32_t d = 20051231, t = 2330000;
    // 23:30 plus 90 minutes is 01:00 on the next day, which here carries through month and year as
    // well.
    kxdb::AddToDateTime(d, t, 0, 0, 90);
    EXPECT_EQ(20060101, d);
    EXPECT_EQ(100000, t);
    d = 20050404; t = 0;
    // Exactly one day back: the date moves and the time stays at midnight, not 24:00.
    kxdb::AddToDateTime(d, t, 0, 0, -1440);
    EXPECT_EQ(20050403, d);
    EXPECT_EQ(0, t);
}

// LC_TIME as the user's locale, made available first.
class TTimeLocale : public TScopedLocale {
public:
    explicit TTimeLocale(const char* name) : TScopedLocale(LC_TIME, name) {}
};

TEST(Dates, TwoDigitYearsFollowTheWindow) {
    TTimeLocale c("C");
    kxdb::ResetRegionalSettings();
    int32_t d = 0;
    // The default window ends in 2029, so 30 falls back to 1930 while 29 is still 2029. Raising
    // the limit to 2049 below turns the same 30 into 2030.
    EXPECT_EQ(0, KXDB1_MakeKXDBDate(&d, 4, 4, 30));
    EXPECT_EQ(19300404, d);
    EXPECT_EQ(0, KXDB1_MakeKXDBDate(&d, 4, 4, 29));
    EXPECT_EQ(20290404, d);
    auto s = kxdb::RegionalSettings();
    s.two_digit_year_max = 2049;
    kxdb::SetRegionalSettings(s);
    EXPECT_EQ(0, KXDB1_MakeKXDBDate(&d, 4, 4, 30));
    EXPECT_EQ(20300404, d);
    kxdb::ResetRegionalSettings();
    EXPECT_EQ(-175, KXDB1_MakeKXDBDate(&d, 2, 30, 2005));
    // The refusal overwrites the earlier 20300404 with 0, so no stale date survives.
    EXPECT_EQ(0, d);
}

TEST(Dates, ParseAndFormatByRegionalSettings) {
    TTimeLocale c("C");
    kxdb::ResetRegionalSettings();
    auto s = kxdb::RegionalSettings();
    s.time_format = "h:mm tt";
    s.short_date = "dd/MMM/yy";
    kxdb::SetRegionalSettings(s);
    struct { const char* text; int32_t time; } times[] = {
        {"2:15 PM", 1415000}, {"12:30 PM", 1230000}, {"12:30 AM", 30000}};
    for (auto& c : times) {
        int32_t t = -1;
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, c.text)) << c.text;
        EXPECT_EQ(c.time, t) << c.text;
    }
    int32_t d = 0;
    EXPECT_EQ(0, KXDB1_ParseDateString(&d, "04/Apr/05"));
    EXPECT_EQ(20050404, d);
    char buf[32];
    EXPECT_EQ(0, KXDB1_FormatDate(buf, sizeof buf, 20050404));
    EXPECT_STREQ("04/Apr/05", buf);
    kxdb::ResetRegionalSettings();
    // With ticks asked for, the three tick digits take the place of the seconds in the default
    // pattern; without them, as in the next call, the seconds part is left out together with its
    // separator.
    EXPECT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 1030045, 1));
    EXPECT_STREQ("10:30:045 AM", buf);
    EXPECT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 1430000, 0));
    EXPECT_STREQ("2:30 PM", buf);
    // A null text has its own code, apart from the -175 for a text that is no date.
    EXPECT_EQ(-124, KXDB1_ParseDateString(&d, nullptr));
}

// Every run of digits is read whole, leading zeros included: a long run of
// zeros changes nothing, a value too large for its field is refused with the
// output left 0, and no arithmetic overflows on the way (the sanitizers run
// these). The default settings read times "h:mm:ss tt" and dates "M/d/yyyy".
struct DigitRunCase {
    std::string text;
    int32_t result;  // 0, or the code of a refusal
    int32_t value;   // the output: 0 after a refusal
};

TEST(Dates, DigitRunsAreReadWholeAndRefusedWhenTooLargeForTheirField) {
    TTimeLocale c("C");
    kxdb::ResetRegionalSettings();
    // Twenty nines exceed even an unsigned 64-bit number. The next string has the same length but
    // the value 12, so the two together show that the value decides and not the number of digits.
    const std::string twenty(20, '9');
    const std::string twelve_in_twenty = std::string(18, '0') + "12";
    // Other rows guard the arithmetic: 1:130 taken as 100000 + 130000 would pass for 02:30, and
    // adding the twelve hours of PM to 2147483647 would overflow.
    const DigitRunCase times[] = {
        {"0000000010:30", 0, 1030000},
        {twelve_in_twenty + ":30", 0, 1230000},
        {"10:" + std::string(18, '0') + "30", 0, 1030000},
        {"10:30:0000000045", 0, 1030045},
        {"1:130", -174, 0},  // minutes past 59 would spill into the hours
        {"24:00", -174, 0},
        {"1:2:1000", -174, 0},
        {"99999999:1", -174, 0},
        {twenty + ":1", -174, 0},
        {"1:" + twenty, -174, 0},
        {"1:2:" + twenty, -174, 0},
        {twenty + ":" + twenty, -174, 0},
        {"2147483647:59 PM", -174, 0},
    };
    for (const DigitRunCase& c : times) {
        int32_t t = -1;
        EXPECT_EQ(c.result, KXDB1_ParseTimeString(&t, c.text.c_str())) << c.text;
        EXPECT_EQ(c.value, t) << c.text;
    }
    // In the same way 1/101/2026 summed as 20260000 + 100 + 101 would read as 20260201, a valid
    // but wrong date.
    const DigitRunCase dates[] = {
        {"1/2/2005", 0, 20050102},
        {"0000000012/31/2026", 0, 20261231},
        {"12/31/00000000002026", 0, 20261231},
        {"12/0000000031/2026", 0, 20261231},
        {twelve_in_twenty + "/31/2026", 0, 20261231},
        {"1/101/2026", -175, 0},  // days past 31 would spill into the month
        {"13/1/2026", -175, 0},
        {"1/1/10000", -175, 0},
        {twenty + "/1/2005", -175, 0},
        {"1/" + twenty + "/2005", -175, 0},
        {"1/1/" + twenty, -175, 0},
        {"99999999/99/9999", -175, 0},
        {"1/1/2147483647", -175, 0},
    };
    for (const DigitRunCase& c : dates) {
        int32_t d = -1;
        EXPECT_EQ(c.result, KXDB1_ParseDateString(&d, c.text.c_str())) << c.text;
        EXPECT_EQ(c.value, d) << c.text;
    }
}

// The user's formats are those of the locale the program runs under: a date
// and a time are written as it writes them and read back.
struct LocaleFormatCase {
    const char* locale;
    const char* date;        // 20050404
    const char* time;        // 1415000, without ticks
    const char* ticks_time;  // 1030045, with ticks
};
const LocaleFormatCase kLocaleFormats[] = {
    {"C", "4/4/2005", "2:15 PM", "10:30:045 AM"},
    {"en_US.UTF-8", "04/04/2005", "02:15 PM", "10:30:045 AM"},
    {"de_DE.UTF-8", "04.04.2005", "14:15", "10:30:045"},
};

TEST(Dates, FormatAndParseInTheUsersLocale) {
    // One reset serves the whole loop, so the settings must follow each change of locale without
    // another one.
    kxdb::ResetRegionalSettings();
    for (const LocaleFormatCase& c : kLocaleFormats) {
        TTimeLocale locale(c.locale);
        char buf[64];
        // Stops the test on failure, since the parse below reads what this call left in the
        // buffer.
        ASSERT_EQ(0, KXDB1_FormatDate(buf, sizeof buf, 20050404)) << c.locale;
        EXPECT_STREQ(c.date, buf) << c.locale;
        int32_t d = -1;
        EXPECT_EQ(0, KXDB1_ParseDateString(&d, buf)) << c.locale;
        EXPECT_EQ(20050404, d) << c.locale;
        ASSERT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 1415000, 0)) << c.locale;
        EXPECT_STREQ(c.time, buf) << c.locale;
        int32_t t = -1;
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, buf)) << c.locale;
        EXPECT_EQ(1415000, t) << c.locale;
        ASSERT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 1030045, 1)) << c.locale;
        EXPECT_STREQ(c.ticks_time, buf) << c.locale;
        // t still holds 1415000 here, which differs from the expected value, so a parse that
        // writes nothing is still caught.
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, buf)) << c.locale;
        EXPECT_EQ(1030045, t) << c.locale;
    }
}

TEST(Dates, MonthNamesAreTheLocales) {
    kxdb::ResetRegionalSettings();
    TTimeLocale locale("de_DE.UTF-8");
    auto s = kxdb::RegionalSettings();
    // Month arrays count from 0, so index 2 is March; the names are UTF-8, with the umlaut as two
    // bytes.
    EXPECT_EQ("M\xC3\xA4r", s.month_abbreviations[2]);
    EXPECT_EQ("Dezember", s.month_names[11]);
    s.short_date = "d. MMMM yyyy";
    s.date_separator = ".";
    kxdb::SetRegionalSettings(s);
    char buf[64];
    ASSERT_EQ(0, KXDB1_FormatDate(buf, sizeof buf, 20051224));
    EXPECT_STREQ("24. Dezember 2005", buf);
    s.short_date = "dd-MMM-yy";
    s.date_separator = "-";
    kxdb::SetRegionalSettings(s);
    int32_t d = -1;
    // Parsing must match the two-byte umlaut in the month name, and 27 lies inside the default
    // window, giving 2027.
    EXPECT_EQ(0, KXDB1_ParseDateString(&d, "14-M\xC3\xA4r-27"));
    EXPECT_EQ(20270314, d);
    kxdb::ResetRegionalSettings();
}

// The user's own keys, in a configuration folder of the test's own for as
// long as it lives.
class TUserKeys {
public:
    // The folder, the variable and the key file must be in place before the final reset, so that
    // the settings are read anew from them.
    explicit TUserKeys(const std::string& text) {
        std::filesystem::create_directories(config_ / "qvsuite");
        const char* before = std::getenv("XDG_CONFIG_HOME");
        had_ = before != nullptr;
        // Copied at once, because the pointer from getenv may go stale when setenv changes the
        // variable. had_ keeps an unset variable apart from an empty one, so the destructor can
        // restore either.
        saved_ = before ? before : "";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the reset below.
        std::ofstream(config_ / "qvsuite" / "userkeys.ini") << text;
        kxdb::ResetRegionalSettings();
    }
    ~TUserKeys() {
        if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        // The error code form does not throw on a file system error, which matters in a
        // destructor.
        std::filesystem::remove_all(config_, ec);
        // Comes after the variable is restored and the folder removed, so the keys of this test do
        // not linger in the settings.
        kxdb::ResetRegionalSettings();
    }
    // A copy would restore the variable and delete the folder a second time.
    TUserKeys(const TUserKeys&) = delete;
    TUserKeys& operator=(const TUserKeys&) = delete;

private:
    // The process id keeps test programs running side by side apart. Two objects alive in one
    // process would share the folder, so use one at a time.
    const std::filesystem::path config_ =
        std::filesystem::temp_directory_path() / ("qv_intl_" + std::to_string(::getpid()));
    bool had_ = false;
    std::string saved_;
};

// The user's own values of the regional settings come before the locale's.
TEST(Dates, TheUsersOwnSettingsComeBeforeTheLocales) {
    TUserKeys keys("[Control Panel\\International]\nsShortDate=yyyy-MM-dd\nsDate=-\nsTimeFormat=HH.mm\nsTime=.\n"
                   "[Control Panel\\International\\Calendars\\TwoDigitYearMax]\n1=2049\n");
    {
        // German forms would be 04.04.2005 and 14:15; the results below show the keys winning over
        // them.
        TTimeLocale locale("de_DE.UTF-8");
        char buf[64];
        ASSERT_EQ(0, KXDB1_FormatDate(buf, sizeof buf, 20050404));
        EXPECT_STREQ("2005-04-04", buf);
        int32_t d = -1;
        // The year comes first by the user's pattern, and two digits are accepted despite yyyy.
        // The limit of 2049 makes 30 into 2030; the default window would give 1930.
        EXPECT_EQ(0, KXDB1_ParseDateString(&d, "30-4-4"));
        EXPECT_EQ(20300404, d);
        ASSERT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 1415000, 0));
        EXPECT_STREQ("14.15", buf);
        int32_t t = -1;
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, "14.15"));
        EXPECT_EQ(1415000, t);
    }
}

const char* const kTimeLocales[] = {"C", "en_US.UTF-8", "de_DE.UTF-8"};

// A time pattern without seconds has no place for ticks: the time is written
// without them, its minutes intact, and the result says the ticks are left out.
TEST(Dates, TicksNeverTakeThePlaceOfTheMinutes) {
    TTimeLocale c("C");
    kxdb::ResetRegionalSettings();
    auto s = kxdb::RegionalSettings();
    s.time_format = "HH:mm";
    kxdb::SetRegionalSettings(s);
    char buf[64];
    // A positive code, unlike the negative refusals: the text is written and usable, but lacks the
    // ticks.
    EXPECT_EQ(122, KXDB1_FormatTime(buf, sizeof buf, 2359045, 1));
    EXPECT_STREQ("23:59", buf);
    kxdb::ResetRegionalSettings();
}

// Every minute of the day, written in the user's form and read back, is the
// time it was; with ticks shown, the ticks come back too. Midnight and the
// hour after it are "12:xx AM" on the twelve-hour clock, never noon.
TEST(Dates, EveryMinuteOfTheDayReadsBackAsWritten) {
    kxdb::ResetRegionalSettings();
    for (const char* name : kTimeLocales) {
        TTimeLocale locale(name);
        // Counts wrong readings so that a broken conversion stops after a handful instead of
        // reporting 1440 minutes twice over.
        int wrong = 0;
        for (int minute = 0; minute < 24 * 60 && wrong < 5; ++minute) {
            // Minute 754 is 12:34 and gives 1234000; the ticked form adds 754 and gives 1234754.
            // As the day has more than 1000 minutes, the ticks run through 0 to 999.
            const int32_t time = minute / 60 * 100000 + minute % 60 * 1000;
            const int32_t ticked = time + minute % 1000;
            char text[64];
            ASSERT_EQ(0, KXDB1_FormatTime(text, sizeof text, time, 0)) << name << " " << time;
            int32_t back = -1;
            EXPECT_EQ(0, KXDB1_ParseTimeString(&back, text)) << name << " '" << text << "'";
            wrong += back != time;
            EXPECT_EQ(time, back) << name << " '" << text << "'";
            ASSERT_EQ(0, KXDB1_FormatTime(text, sizeof text, ticked, 1)) << name << " " << ticked;
            // Cleared again, so the untimed result above cannot stand in for this one.
            back = -1;
            EXPECT_EQ(0, KXDB1_ParseTimeString(&back, text)) << name << " '" << text << "'";
            wrong += back != ticked;
            EXPECT_EQ(ticked, back) << name << " '" << text << "'";
        }
    }
}

TEST(Dates, TwelveAmIsMidnightAndTwelvePmNoon) {
    TTimeLocale c("C");
    kxdb::ResetRegionalSettings();
    struct Case { const char* format; const char* text; int32_t time; };
    // Twelve is the special hour: with AM it becomes 0 and with PM it stays 12, while PM 1:05
    // gains twelve hours and is 1305000. The mark may stand before the time and in lower case.
    const Case cases[] = {
        {"h:mm tt", "12:00 AM", 0},       {"h:mm tt", "12:59 AM", 59000},  {"h:mm tt", "1:00 AM", 100000},
        {"h:mm tt", "12:00 PM", 1200000}, {"h:mm tt", "12:30 pm", 1230000}, {"h:mm tt", "11:59 PM", 2359000},
        {"tt h:mm", "AM 12:05", 5000},    {"tt h:mm", "PM 12:05", 1205000}, {"tt h:mm", "PM 1:05", 1305000},
    };
    for (const Case& c : cases) {
        auto s = kxdb::RegionalSettings();
        s.time_format = c.format;
        kxdb::SetRegionalSettings(s);
        int32_t t = -1;
        // A failed check does not end the test, so the reset below still runs before the next
        // case.
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, c.text)) << c.format << " '" << c.text << "'";
        EXPECT_EQ(c.time, t) << c.format << " '" << c.text << "'";
        kxdb::ResetRegionalSettings();
    }
}

// A text that holds no time, or not all of one, or more than one, is
// refused with -174 and leaves the output 0, in every locale; likewise a
// date with -175.
TEST(Dates, UnreadableTimesAndDatesAreRefused) {
    kxdb::ResetRegionalSettings();
    // The last entry has a letter O in place of a zero, which must not be read as hour 1.
    const char* const times[] = {"", "  ", "abc", "12", "12:", ":30", "AM", "12 AM", "10:30 junk", "10:30:45:12",
                                 "25:00", "10:60", "-1:30", "1O:30"};
    // 31/31/2005 fails whether the day or the month comes first, so it suits all three locales.
    const char* const dates[] = {"", "  ", "abc", "4", "4/4", "04.04", "2005", "4/4/2005 junk", "31/31/2005"};
    for (const char* name : kTimeLocales) {
        TTimeLocale locale(name);
        for (const char* text : times) {
            int32_t t = -1;
            EXPECT_EQ(-174, KXDB1_ParseTimeString(&t, text)) << name << " '" << text << "'";
            EXPECT_EQ(0, t) << name << " '" << text << "'";
        }
        for (const char* text : dates) {
            int32_t d = -1;
            EXPECT_EQ(-175, KXDB1_ParseDateString(&d, text)) << name << " '" << text << "'";
            EXPECT_EQ(0, d) << name << " '" << text << "'";
        }
    }
    // The twelve-hour form is not the form of a locale on the 24-hour clock.
    TTimeLocale de("de_DE.UTF-8");
    int32_t t = -1;
    EXPECT_EQ(-174, KXDB1_ParseTimeString(&t, "2:15 PM"));
}

// A short date or a time format of the user's own, set without its
// separator key, brings its own separator: what the library writes by it,
// it reads back.
TEST(Dates, TheUsersOwnPatternWithoutItsSeparatorKeyReadsItsOwnOutput) {
    struct Case { const char* locale; const char* keys; const char* date; const char* time; const char* ticks; };
    // Each pattern uses separators other than its locale's own, such as dots under en_US, so
    // reading back fails if the locale's separator is still used.
    const Case cases[] = {
        {"en_US.UTF-8", "sShortDate=dd.MM.yyyy\nsTimeFormat=HH.mm.ss\n", "04.04.2005", "00.30", "23.59.045"},
        {"de_DE.UTF-8", "sShortDate=yyyy/MM/dd\nsTimeFormat=h:mm:ss tt\n", "2005/04/04", "12:30 AM", "11:59:045 PM"},
        {"C", "sShortDate=d-M-yy\nsTimeFormat=HH-mm-ss\n", "4-4-05", "00-30", "23-59-045"},
    };
    for (const Case& c : cases) {
        TUserKeys keys(std::string("[Control Panel\\International]\n") + c.keys);
        TTimeLocale locale(c.locale);
        char buf[64];
        ASSERT_EQ(0, KXDB1_FormatDate(buf, sizeof buf, 20050404)) << c.locale;
        EXPECT_STREQ(c.date, buf) << c.locale;
        int32_t d = -1;
        EXPECT_EQ(0, KXDB1_ParseDateString(&d, buf)) << c.locale << " '" << buf << "'";
        EXPECT_EQ(20050404, d) << c.locale << " '" << buf << "'";
        // 30000 is half past midnight: 00 on the 24-hour clock and 12 AM on the other. The seconds
        // in the patterns are left out because no ticks are asked for.
        ASSERT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 30000, 0)) << c.locale;
        EXPECT_STREQ(c.time, buf) << c.locale;
        int32_t t = -1;
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, buf)) << c.locale << " '" << buf << "'";
        EXPECT_EQ(30000, t) << c.locale << " '" << buf << "'";
        ASSERT_EQ(0, KXDB1_FormatTime(buf, sizeof buf, 2359045, 1)) << c.locale;
        EXPECT_STREQ(c.ticks, buf) << c.locale;
        t = -1;
        EXPECT_EQ(0, KXDB1_ParseTimeString(&t, buf)) << c.locale << " '" << buf << "'";
        EXPECT_EQ(2359045, t) << c.locale << " '" << buf << "'";
    }
}

TEST(Messages, CodesHaveTextsAndBuffersAreCut) {
    char buf[128];
    EXPECT_STREQ("The directory is not open.", KXDB1_GetErrorMessage(-370, buf, sizeof buf - 1));
    // A code without a text of its own still yields a usable message.
    EXPECT_STREQ("Unknown error.", KXDB1_GetErrorMessage(-12345, buf, sizeof buf - 1));
    KXDB1_GetErrorMessage(-370, buf, 10);
    // The length does not include the terminator: a limit of 10 leaves ten characters and writes
    // an eleventh byte, which is why the calls above pass one less than the buffer size.
    EXPECT_EQ(10u, std::strlen(buf));
}

}  // namespace
