// qvdemo — lays out a demo base folder: the installation's folders, tables and
// settings, price files of a few made-up stocks and a "Demo" portfolio of
// charts over them, so that "New Chart..." has something to open, and two
// date lists in the Dates folder for the date-file tool, and the report sets
// of the projection reports in the sets folder, the drawing tools' ratio and
// count rows with the usual Fibonacci ones ticked, two formula files and the
// user's alert formulas ("MyAlerts.xml") in the formulas folder, a few alert
// sounds in the sounds folder, and the sample formula libraries of the Alerts
// menu and the alert scanner ("formulas.xml", "DailyScan.xml",
// "WeeklyScan.xml"). What is
// already there is never overwritten: an existing price folder or a portfolio
// named "Demo" is left as it is.
//
// Three kinds of price files, all read by the market-data library: a folder
// of the binary vendor layout (a master file of 64-byte records and one data
// file per item of a 32-byte header and 32-byte daily records), a text file
// with its layout file "txtinfo.inf", and a price-database folder written
// through the data-file library. Prices come from a seeded random walk, so
// every run makes the same bars.
//
// The first demo chart also gets a swing file, found on its bars by the
// program's automatic swing detector with the settings of QV.INI, so a new
// user has swings to load at once.
#include "chart/chart_catalog.h"

#include "common/number_text.h"
#include "common/civil_date.h"
#include "core/base_layout.h"
#include "core/chart.h"
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/qv_state.h"
#include "core/swings_rec.h"
#include "core/table_schema.h"
#include "libs/datafile/kxdb91.h"
#include "live/demo_alert_sounds.h"
#include "platform/file_lookup.h"
#include "studies/demo_formula_libraries.h"
#include "swings/atr_swings.h"
#include "tools/demo_matrix_cycles.h"
#include "tools/demo_ratio_sets.h"
#include "tools/demo_report_sets.h"
#include "tools/time_band_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bars in each demo price file.
constexpr int kDemoBars = 1500;

struct TDemoBar {
    double date;
    float open, high, low, close, volume;
};

struct TBytes {
    std::vector<uint8_t> b;
    TBytes& u8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    TBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    TBytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    TBytes& text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : ' '));
        return *this;
    }
    // A single in the old four-byte floating-point layout (exponent last).
    TBytes& mbf(float v) {
        if (v == 0.0f) return zeros(4);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        const uint32_t sign = bits >> 31, exponent = (bits >> 23) & 0xFF, mantissa = bits & 0x7FFFFF;
        return u8(mantissa).u8(mantissa >> 8).u8(((mantissa >> 16) & 0x7F) | (sign << 7)).u8(exponent + 2);
    }
};

// Years since 1900, month and day as one number.
float DateCode(double serial) {
    const civil::Ymd d = civil::YmdFromSerial(serial);
    return static_cast<float>((d.year - 1900) * 10000 + d.month * 100 + d.day);
}

uint32_t Hundredths(float p) { return static_cast<uint32_t>(std::lround(p * 100)); }

TBytes MasterRecord(int number, const std::string& name, const std::string& symbol) {
    TBytes b;
    b.text(std::to_string(number), 4).text(name, 20).text("D", 1).text("", 2).text("", 2).text("2", 2).text("", 5)
        .text("", 2).text("S", 1).text("N", 1).text("", 5).text(symbol, 6).text("0", 1).text("", 12);
    return b;
}

TBytes DataFile(const std::vector<TDemoBar>& bars) {
    TBytes b;
    b.mbf(0).u8(3).u8(0).u8(0).u8(0x81).mbf(600).mbf(0).mbf(DateCode(bars.front().date))
        .mbf(DateCode(bars.back().date)).zeros(8);
    for (const TDemoBar& bar : bars) {
        const uint32_t vol = static_cast<uint32_t>(bar.volume);
        b.mbf(DateCode(bar.date)).u8(static_cast<uint32_t>(civil::DayOfWeek(bar.date) - 1))
            .u16(Hundredths(bar.open)).u16(Hundredths(bar.high)).u16(Hundredths(bar.low)).u16(Hundredths(bar.close))
            .zeros(4).u16(vol).u8(vol >> 16).u16(0).u8(0).zeros(9);
    }
    return b;
}

bool WriteFile(const fs::path& path, const TBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.b.data()), static_cast<std::streamsize>(bytes.b.size()));
    return static_cast<bool>(out);
}

// Weekday bars up to today from a seeded walk, kept between 5 and 600.
std::vector<TDemoBar> Walk(uint32_t seed, float start, int count) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> step(0.0f, 0.012f);
    std::uniform_real_distribution<float> spread(0.002f, 0.02f);
    const double today = static_cast<double>(civil::SerialFromYmd(2026, 12, 11));
    std::vector<double> days;
    for (double d = today; static_cast<int>(days.size()) < count; d -= 1) {
        const int dow = civil::DayOfWeek(d);
        if (dow != 1 && dow != 7) days.insert(days.begin(), d);
    }
    std::vector<TDemoBar> bars;
    float close = start;
    for (double d : days) {
        const float open = close;
        close = std::clamp(open * (1.0f + step(rng)), 5.0f, 600.0f);
        const float high = std::min(std::max(open, close) * (1.0f + spread(rng)), 650.0f);
        const float low = std::max(std::min(open, close) * (1.0f - spread(rng)), 1.0f);
        const float volume = static_cast<float>(10000 + rng() % 90000);
        auto cents = [](float p) { return std::round(p * 100) / 100; };
        bars.push_back({d, cents(open), cents(high), cents(low), cents(close), volume});
    }
    return bars;
}

struct TDemoItem {
    const char* chart;
    const char* item;
    const char* symbol;
    uint32_t seed;
    float start;
};

const TDemoItem kItems[] = {
    {"Acme Industries", "ACME INDUSTRIES", "ACME", 11, 42.0f},
    {"Bolt Motors", "BOLT MOTORS", "BOLT", 23, 118.0f},
    {"Cobalt Mining", "COBALT MINING", "CBLT", 37, 12.5f},
    {"Delta Foods", "DELTA FOODS", "DLTA", 41, 260.0f},
};
const TDemoItem kText = {"Eagle Air", "EAGLE", "EAGLE", 53, 31.0f};
const TDemoItem kDatabase[] = {
    {"Falcon Energy", "Falcon Energy", "FALC", 67, 74.0f},
    {"Harbor Bank", "Harbor Bank", "HRBR", 71, 19.5f},
};

int32_t YyyyMmDd(double serial) {
    const civil::Ymd d = civil::YmdFromSerial(serial);
    return d.year * 10000 + d.month * 100 + d.day;
}

// A comma-separated file of date, open, high, low, close and volume under a
// title line, and the layout file that tells the reader its columns.
bool WriteTextFolder(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream layout(folder / "txtinfo.inf");
    layout << "ext = txt\ndelimit = ,\nskip = 1\ndt = 1\nop = 2\nhi = 3\nlo = 4\ncl = 5\nvol = 6\n"
              "dtformat = CCYYMMDD\n";
    std::ofstream data(folder / (std::string(kText.item) + ".txt"));
    data << "Date,Open,High,Low,Close,Volume\n";
    for (const TDemoBar& b : Walk(kText.seed, kText.start, kDemoBars)) {
        data << YyyyMmDd(b.date) << ',' << numtext::Fixed(b.open, 2) << ',' << numtext::Fixed(b.high, 2) << ','
             << numtext::Fixed(b.low, 2) << ',' << numtext::Fixed(b.close, 2) << ',' << numtext::Fixed(b.volume, 0)
             << '\n';
    }
    return static_cast<bool>(layout) && static_cast<bool>(data);
}

// Two date lists for the date-file tool: seasons in the programs' own
// date-and-time format, and a list laid out by a format line.
const char* const kSeasonsList =
    "' Turning points of the seasons, drawn by the date-file tool\n"
    "3/20/2026,Spring equinox,Red,2\n"
    "6/21/2026,Summer solstice,Blue,1\n"
    "9/23/2026,Autumn equinox,Red,2\n"
    "12/21/2026,Winter solstice,Blue,1\n"
    "1/15/2027 9:30,Mid-January,Green,1\n"
    "3/20/2027,Spring equinox,Red,2\n";
const char* const kAnniversaryList =
    "yyyymmdd\n"
    "' Anniversaries of the demo charts' turning points\n"
    "20250407,Spring low,Purple,2\n"
    "20251027,Autumn high,Teal,1\n"
    "20260406,One year on,Purple,1\n";

// Two formula files, one using the other, for the alerts' formula table.
constexpr const char* kMidPointFormula =
    "// the middle of the bar's range\r\n"
    "MidPoint: (HI + LO) / 2\r\n";
constexpr const char* kUpperHalfFormula =
    "// the close lies in the upper half of the bar\r\n"
    "span: HI - LO\r\n"
    "UpperHalf: span > 0 AND\r\n"
    "   CL > MidPoint\r\n";

// The user's alert formulas as clause texts (characters 1 to 22 written as
// character references): close above open, and close above a price.
constexpr const char* kMyAlerts =
    "<?xml version=\"1.0\"?>\n"
    "<QV4 version=\"4.01\">\n"
    "  <formulas>\n"
    "    <formula caption=\"Up bar\" hint=\"The bar closed above its open\" menuGroup=\"Bars\" "
    "syntaxFormula=\"&#1;&#4;bar(&#8;&#2;&#1;&#5;close&#8;&#2;&#1;&#4;)&#8;&#2;&#1;&#7;&gt;&#8;&#2;"
    "&#1;&#4;bar(&#8;&#2;&#1;&#5;open&#8;&#2;&#1;&#4;)&#8;&#2;\" comment=\"\" completeBarOnly=\"-1\" "
    "hasBHLOption=\"0\"/>\n"
    "    <formula caption=\"Close above\" hint=\"The close is above a price\" menuGroup=\"Prices\" "
    "syntaxFormula=\"&#1;&#4;bar(&#8;&#2;&#1;&#5;close&#8;&#2;&#1;&#4;)&#8;&#2;&#1;&#7;&gt;&#8;&#2;"
    "&#1;&#6;100.00&#8;2&#2;\" comment=\"\" completeBarOnly=\"0\" hasBHLOption=\"0\"/>\n"
    "  </formulas>\n"
    "</QV4>\n";

// Writes the files that are not there yet; false when one cannot be written.
bool WriteNewTextFiles(const fs::path& folder, std::initializer_list<std::pair<const char*, const char*>> files) {
    fs::create_directories(folder);
    for (const auto& [name, text] : files) {
        std::error_code ec;
        if (fs::exists(folder / name, ec)) {
            std::printf("kept %s\n", (folder / name).string().c_str());
            continue;
        }
        std::ofstream out(folder / name, std::ios::binary);
        out << text;
        if (!out) return false;
        std::printf("created %s\n", (folder / name).string().c_str());
    }
    return true;
}

bool WriteDateLists(const fs::path& folder) {
    return WriteNewTextFiles(folder, {{"Seasons.txt", kSeasonsList}, {"Anniversaries.geo", kAnniversaryList}});
}

bool WriteDemoFormulas(const fs::path& folder) {
    return WriteNewTextFiles(
        folder, {{"MidPoint.FOR", kMidPointFormula}, {"UpperHalf.FOR", kUpperHalfFormula}, {"MyAlerts.xml", kMyAlerts}});
}

// A price-database folder of daily securities, written as another program would.
bool WriteDatabaseFolder(const fs::path& folder) {
    if (KXDB1_Initialize("qvdemo", "demo", KXDB_INTERFACE_VERSION) != 0) return false;
    uint8_t directory = 0;
    bool ok = KXDB1_OpenDirectory(folder.c_str(), &directory, KXDB_OPEN_CREATE_FOLDER | KXDB_OPEN_CREATE_MASTER) >= 0;
    for (const TDemoItem& item : kDatabase) {
        if (!ok) break;
        const std::vector<TDemoBar> bars = Walk(item.seed, item.start, kDemoBars);
        KXDBSecurityInfo info{};
        info.size = sizeof info;
        std::strncpy(info.symbol, item.symbol, sizeof info.symbol - 1);
        std::strncpy(info.name, item.item, sizeof info.name - 1);
        info.periodicity = 'D';
        info.fields = 0x3F;
        info.first_date = YyyyMmDd(bars.front().date);
        info.last_date = YyyyMmDd(bars.back().date);
        ok = KXDB1_AddSecurity(directory, &info, 0) == 0 && KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE) == 0;
        for (const TDemoBar& b : bars) {
            if (!ok) break;
            KXDBPriceRecord r{};
            r.date = YyyyMmDd(b.date);
            r.open = b.open;
            r.high = b.high;
            r.low = b.low;
            r.close = b.close;
            r.volume = b.volume;
            ok = KXDB2_WriteDataRec(info.handle, &r, 0) == 0;
        }
        KXDB1_UnlockSecurity(info.handle);
    }
    KXDB1_CloseDirectory(directory);
    KXDB1_Shutdown();
    return ok;
}

// The detector needs no pane to find swings; nothing here is drawn.
class TNoPane : public TSwingsPane {
public:
    int32_t SwingUpColor() const override { return 0; }
    int32_t SwingDownColor() const override { return 0; }
    int32_t ReferenceSwingColor() const override { return 0; }
    int FirstVisibleBar() const override { return 0; }
    int LastVisibleBar() const override { return 0; }
    float PointXValue(double) const override { return 0; }
    bool PointToPixel(double, double, int&, int&) const override { return false; }
};

constexpr const char* kDemoSwings = "Demo swings";

// The primary degree of the chart's automatic swings stored as its swing
// file; a chart that already has a swing file keeps what it has.
void MakeDemoSwingFile(const fs::path& db, int32_t chart_no) {
    if (CountSwingSets(db, chart_no) > 0) {
        std::printf("kept the swing files of chart %d\n", chart_no);
        return;
    }
    TBarListSettings every_bar;
    every_bar.BarCount = kDemoBars;
    bool loaded = false;
    std::unique_ptr<TChart> chart = TChart::CreateFromRecord(chart_no, every_bar, loaded, db);
    if (!loaded) throw std::runtime_error("cannot load chart " + std::to_string(chart_no) + ": " +
                                         chart->LoadErrorText());
    TQvState state;
    TATRSwings swings(std::make_unique<TNoPane>(), &state);
    swings.AttachToChart(chart.get());
    int32_t no = -1;
    if (swings.HasPrimary()) {
        // Edits of the file are updated as a conversion to manual swings proposes.
        int min_bars = 1;
        double percent = 1.0;
        swings.GetSwingDefaults(swings.PrimaryDegree, min_bars, percent);
        swings.SetPrimaryUpdateMinBars(min_bars);
        swings.SetPrimaryUpdatePercent(percent);
        no = swings.SavePrimaryAs(kDemoSwings);
    }
    swings.AttachToChart(nullptr);
    chart->AttachSwings(nullptr);
    if (no <= 0) throw std::runtime_error("no swings found on chart " + std::to_string(chart_no));
    std::printf("created swing file \"%s\" of chart %d\n", kDemoSwings, chart_no);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: qvdemo <base folder>\n");
        return 2;
    }
    const TLayoutResult layout = LayOutBaseFolder(argv[1]);
    for (const auto& c : layout.created) std::printf("created %s\n", c.c_str());
    if (!layout.ok) {
        std::fprintf(stderr, "qvdemo: %s\n", layout.error.c_str());
        return 1;
    }
    // The chart records keep their folders whole, so that the program finds
    // the prices whatever folder it is started from.
    const fs::path base =
        fs::absolute(platform::ResolvePathNoCase(platform::NativeSeparators(argv[1]))).lexically_normal();
    const fs::path db = platform::ResolvePathNoCase(base / "db");
    // The settings the detector reads are those of this base folder.
    UseExeFolder((base / "bin").string() + "/");
    try {
        for (const auto& made : CreateInstallationTables(db)) std::printf("created %s\n", made.c_str());

        const fs::path prices = base / "demo" / "prices";
        std::error_code ec;
        if (fs::exists(prices, ec)) {
            std::printf("kept %s\n", prices.string().c_str());
        } else {
            fs::create_directories(prices);
            TBytes master;
            int n = 0;
            for (const TDemoItem& item : kItems) {
                const TBytes r = MasterRecord(++n, item.item, item.symbol);
                master.b.insert(master.b.end(), r.b.begin(), r.b.end());
                char file[16];
                std::snprintf(file, sizeof file, "f%03d.dta", n);
                if (!WriteFile(prices / file, DataFile(Walk(item.seed, item.start, kDemoBars)))) {
                    std::fprintf(stderr, "qvdemo: cannot write %s\n", (prices / file).string().c_str());
                    return 1;
                }
            }
            master.text("9999", 64);
            if (!WriteFile(prices / "qmaster", master)) {
                std::fprintf(stderr, "qvdemo: cannot write the master file\n");
                return 1;
            }
            std::printf("created %s\n", prices.string().c_str());
        }

        const fs::path text = base / "demo" / "text";
        if (fs::exists(text, ec)) {
            std::printf("kept %s\n", text.string().c_str());
        } else if (!WriteTextFolder(text)) {
            std::fprintf(stderr, "qvdemo: cannot write %s\n", text.string().c_str());
            return 1;
        } else {
            std::printf("created %s\n", text.string().c_str());
        }
        const fs::path database = base / "demo" / "kalvexion";
        if (fs::exists(database, ec)) {
            std::printf("kept %s\n", database.string().c_str());
        } else if (!WriteDatabaseFolder(database)) {
            std::fprintf(stderr, "qvdemo: cannot write %s\n", database.string().c_str());
            return 1;
        } else {
            std::printf("created %s\n", database.string().c_str());
        }

        const fs::path dates = platform::ResolvePathNoCase(base / "Dates");
        if (!WriteDateLists(dates)) {
            std::fprintf(stderr, "qvdemo: cannot write the date lists in %s\n", dates.string().c_str());
            return 1;
        }

        if (!WriteDemoFormulas(GetFormulasFolder())) {
            std::fprintf(stderr, "qvdemo: cannot write the formulas in %s\n", GetFormulasFolder().c_str());
            return 1;
        }

        // Alert sounds and the sample formula libraries: what is there already is kept.
        const auto sounds = WriteDemoAlertSounds(GetSoundsFolder());
        std::printf("created %d alert sounds in %s\n", static_cast<int>(sounds.size()), GetSoundsFolder().c_str());
        const auto libraries = WriteDemoFormulaLibraries(GetFormulasFolder());
        std::printf("created %d formula libraries in %s\n", static_cast<int>(libraries.size()),
                    GetFormulasFolder().c_str());

        const auto cycles = WriteDemoMatrixCycles(GetMatrixCyclesFolder());
        std::printf("created %d matrix-cycle files\n", static_cast<int>(cycles.size()));

        // The projection reports' sets: what is there already is kept.
        const auto sets = WriteDemoReportSets(GetSetsFolder());
        std::printf("created %d report sets in %s\n", static_cast<int>(sets.size()), GetSetsFolder().c_str());
        if (WriteDemoTimeBands(GetSetsFolder())) std::printf("created %stimeband.txt\n", GetSetsFolder().c_str());

        // The drawing tools' ratio and count rows with the usual ones ticked:
        // a section QvDesk.Ini holds already is kept.
        const auto ratio_sets = WriteDemoRatioSets();
        std::printf("created %d ratio and count sets in QvDesk.Ini\n", static_cast<int>(ratio_sets.size()));

        const TChartCatalog catalog = TChartCatalog::Read(db);
        for (const TPortfolioRow& p : catalog.Portfolios())
            if (p.name == "Demo") {
                const auto kept = catalog.ChartsOf(p.number);
                std::printf("kept portfolio Demo (%d charts)\n", static_cast<int>(kept.size()));
                if (!kept.empty()) MakeDemoSwingFile(db, kept.front().chart_no);
                return 0;
            }
        const int32_t portfolio = AddPortfolio(db, "Demo");
        int charts = 0;
        int32_t first_chart = 0;
        auto add = [&](const char* name, const char* vendor, const fs::path& dir, const std::string& file) {
            TChartRec rec;
            rec.SetName(name);
            rec.Type = 'D';
            rec.PortfolioNo = portfolio;
            rec.Vendor = vendor;
            rec.Dir = dir.string();
            rec.File = file;
            rec.Insert(db);
            if (++charts == 1) first_chart = rec.GetKey();
        };
        for (const TDemoItem& item : kItems) add(item.chart, "CSI", prices, item.item);
        add(kText.chart, "TXT", text, kText.item);
        for (const TDemoItem& item : kDatabase) add(item.chart, "KXDB", database, std::string(item.symbol) + " D");
        std::printf("created portfolio Demo with %d charts\n", charts);
        MakeDemoSwingFile(db, first_chart);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}
