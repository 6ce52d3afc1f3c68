// Tests of the CSV export of a chart's bars: the header, the fields of a
// daily and an intraday bar, the numbers' text and the range clamped to the
// chart's real bars.
#include "shell/bar_csv_export.h"

#include "common/tests/comma_locale.h"
#include "core/chart.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/system_date_locale.h"
#include "platform/tests/child_process_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bar_csv_test {

std::vector<std::string> CsvLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::unique_ptr<TChart> DailyChart() {
    using fixtures::Bar;
    using fixtures::Day;
    return TChart::CreateFromBars('D', 2,
                                  {Bar(Day(2024, 3, 4), 10.5f, 12.25f, 10, 11, 1500, 20),
                                   Bar(Day(2024, 3, 5), 11, 11.5f, 9.75f, 11, 0, 0),
                                   Bar(Day(2024, 3, 6), 11.2f, 13, 11, 12.75f, 1234567, 3)});
}

}  // namespace bar_csv_test

TEST(BarCsvExport, DailyBarsWriteHeaderAndOneLineEach) {
    auto chart = bar_csv_test::DailyChart();
    const auto lines = bar_csv_test::CsvLines(BarsCsvText(*chart, -1, -1));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Date,Open,High,Low,Close,Change,Range,Volume,Op Int");
    // The first bar's change is its close minus its open; a zero change is "0".
    EXPECT_EQ(lines[1], "3/4/2024,10.5,12.25,10,11,0.5,2.25,1500,20");
    EXPECT_EQ(lines[2], "3/5/2024,11,11.5,9.75,11,0,1.75,0,0");
    EXPECT_EQ(lines[3], "3/6/2024,11.2,13,11,12.75,1.75,2,1234567,3");
}

TEST(BarCsvExport, IntradayBarsAddTheTimeOfDay) {
    using fixtures::At;
    using fixtures::Bar;
    auto chart = TChart::CreateFromBars('I', 2,
                                        {Bar(At(2024, 3, 4, 9, 0), 1, 2, 0.5f, 1.5f, 7, 0),
                                         Bar(At(2024, 3, 4, 9, 5), 1.5f, 1.75f, 0.25f, 0.5f, 8, 0)});
    const auto lines = bar_csv_test::CsvLines(BarsCsvText(*chart, -1, -1));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Date,Time,Open,High,Low,Close,Change,Range,Volume,Op Int");
    EXPECT_EQ(lines[2], "3/4/2024,9:05,1.5,1.75,0.25,0.5,-1,1.5,8,0");
}

TEST(BarCsvExport, NumbersKeepALeadingZeroAndNeverANegativeZero) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0"},           {0.5, "0.5"},         {-0.5, "-0.5"},  {-0.000001, "0"},
                          {1234.125, "1234.125"}, {0.123456, "0.12346"}, {100, "100"}};
    for (const auto& c : cases) {
        std::string out;
        AppendCsvDecimal(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

// A price a float holds only nearly is written as the chart shows it and
// reads back as the same float; change and range follow the prices shown.
TEST(BarCsvExport, PricesReadBackAsTheChartShowsThem) {
    using fixtures::Bar;
    using fixtures::Day;
    struct Case {
        float price;
        const char* text;
    };
    const Case cases[] = {{140.26f, "140.26"},   {0.1f, "0.1"},         {99.99f, "99.99"},
                          {1234.57f, "1234.57"}, {3.14159f, "3.14159"}, {0.00001f, "0.00001"},
                          {16383.99f, "16383.99"}, {-2.35f, "-2.35"}};
    for (const auto& c : cases) {
        auto chart = TChart::CreateFromBars('D', 2, {Bar(Day(2024, 3, 4), c.price, c.price, c.price, c.price, 1, 0)});
        const auto lines = bar_csv_test::CsvLines(BarsCsvText(*chart, -1, -1));
        ASSERT_EQ(lines.size(), 2u);
        const std::string p = c.text;
        EXPECT_EQ(lines[1], "3/4/2024," + p + "," + p + "," + p + "," + p + ",0,0,1,0") << c.text;
        EXPECT_EQ(std::strtof(c.text, nullptr), c.price) << c.text;
    }
    auto chart = TChart::CreateFromBars('D', 2,
                                        {Bar(Day(2024, 3, 4), 140.26f, 140.26f, 139.5f, 139.5f, 1, 0),
                                         Bar(Day(2024, 3, 5), 139.5f, 140.26f, 139.5f, 140.26f, 1, 0)});
    const auto lines = bar_csv_test::CsvLines(BarsCsvText(*chart, -1, -1));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "3/4/2024,140.26,140.26,139.5,139.5,-0.76,0.76,1,0");
    EXPECT_EQ(lines[2], "3/5/2024,139.5,140.26,139.5,140.26,0.76,0.76,1,0");
}

TEST(BarCsvExport, RangesBeyondTheChartAreClamped) {
    auto chart = bar_csv_test::DailyChart();
    struct Case {
        int first, last;
        std::size_t lines;
    };
    // Future bars follow the three real bars: they are never written.
    const Case cases[] = {{-1, -1, 4}, {2, 3, 3}, {0, 99, 4}, {-5, 2, 3}, {3, 2, 1}, {9, -1, 1}, {2, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(bar_csv_test::CsvLines(BarsCsvText(*chart, c.first, c.last)).size(), c.lines)
            << c.first << ".." << c.last;
}

TEST(BarCsvExport, SaveReplacesTheFileOnlyWhenWritten) {
    auto chart = bar_csv_test::DailyChart();
    const auto folder = std::filesystem::temp_directory_path() / ("qv_csv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bars.csv").string();
    { std::ofstream(path) << "old"; }
    SaveBarsCsv(*chart, 1, 1, path);
    std::stringstream read;
    read << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(read.str(), BarsCsvText(*chart, 1, 1));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // A folder that is not there: an error, and nothing else is touched.
    EXPECT_THROW(SaveBarsCsv(*chart, 1, 1, (folder / "missing" / "bars.csv").string()), std::runtime_error);
    std::filesystem::remove_all(folder);
}

namespace bar_csv_test {

// The bars of two centuries, for the years' digits.
std::unique_ptr<TChart> CenturiesChart() {
    using fixtures::Bar;
    using fixtures::Day;
    return TChart::CreateFromBars('D', 2, {Bar(Day(1999, 3, 15), 10.5f, 12.25f, 10, 11, 1500, 20),
                                           Bar(Day(2029, 12, 1), 11, 11.5f, 9.75f, 11, 0, 0)});
}

// While alive, the process's locale variables name `locale` only, for the
// child processes it starts.
class TLocaleEnvironment {
public:
    explicit TLocaleEnvironment(const std::string& locale) {
        for (const char* name : {"LC_ALL", "LANG", "LC_TIME", "LC_NUMERIC", "LANGUAGE"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LC_ALL", locale.c_str(), 1);
        ::setenv("LANG", locale.c_str(), 1);
    }
    ~TLocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    TLocaleEnvironment(const TLocaleEnvironment&) = delete;
    TLocaleEnvironment& operator=(const TLocaleEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace bar_csv_test

// The child: starts as the program does under the locale it was given (the C
// library's locale and the date format taken from the system), then exports.
TEST(BarCsvLocaleChild, ExportsUnderTheSystemLocale) {
    const std::string out = child_process::ChildSetting("QV_CSV_LOCALE_OUT");
    if (out.empty()) GTEST_SKIP() << "run by BarCsvExport.YearsHaveFourDigitsInEveryLocale";
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "the locale of the environment cannot be set";
    InstallSystemDateLocale();
    SaveBarsCsv(*bar_csv_test::CenturiesChart(), -1, -1, out);
}

// A spreadsheet reading "3/15/99" puts it in whichever century it likes: the
// year has four digits in every locale, in the locale's order and with its
// separators, and the prices keep their point under a comma locale.
TEST(BarCsvExport, YearsHaveFourDigitsInEveryLocale) {
    struct Case { const char* locale; const char* first; const char* second; };
    const Case cases[] = {
        {"en_US.UTF-8", "3/15/1999,10.5,12.25,10,11,0.5,2.25,1500,20", "12/1/2029,11,11.5,9.75,11,0,1.75,0,0"},
        {"de_DE.UTF-8", "15.03.1999,10.5,12.25,10,11,0.5,2.25,1500,20", "01.12.2029,11,11.5,9.75,11,0,1.75,0,0"},
    };
    const auto folder = std::filesystem::temp_directory_path() / ("qv_csv_locale_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        std::string why;
        ASSERT_TRUE(MakeLocaleAvailable(c.locale, why)) << why;
        const std::string out = (folder / (std::string(c.locale) + ".csv")).string();
        pid_t pid = -1;
        {
            bar_csv_test::TLocaleEnvironment environment(c.locale);
            pid = child_process::StartSelf("BarCsvLocaleChild.ExportsUnderTheSystemLocale", {{"QV_CSV_LOCALE_OUT", out}});
        }
        ASSERT_GT(pid, 0) << c.locale;
        ASSERT_EQ(child_process::WaitChild(pid), 0) << c.locale;
        const auto lines = bar_csv_test::CsvLines(child_process::FileText(out));
        ASSERT_EQ(lines.size(), 3u) << c.locale;
        EXPECT_EQ(lines[1], c.first) << c.locale;
        EXPECT_EQ(lines[2], c.second) << c.locale;
    }
    std::filesystem::remove_all(folder);
}
