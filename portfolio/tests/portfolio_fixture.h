// portfolio_fixture.h — an installation of the test's own for the portfolio
// manager: base folder with bin/ (the program folders point there), db/ with
// the empty tables, QV.INI, and data/ with a layout file and text-format
// price files the market-data library reads with code "TXT". Rows of
// portfolios, charts, swing sets with pivots and histograms with their
// scores or price lines are added through the table layer.
#pragma once
#include "core/chart_rec.h"
#include "core/folders.h"
#include "core/qv_table.h"
#include "core/table_schema.h"
#include "portfolio/portfolio_rec.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace portfolio_fixture {

class TInstallation {
public:
    TInstallation() {
        std::string pattern = (std::filesystem::temp_directory_path() / "folimar-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        base = pattern;
        bin = base / "bin";
        db = base / "db";
        data = base / "data";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(data);
        CreateInstallationTables(db);
        ini = (base / "QV.INI").string();
        std::ofstream(ini) << "[sequence]\ncharts=0\n";
        UseExeFolder(bin.string() + "/");
        // Comma-separated: date, open, high, low, close, volume.
        WriteText(data / "txtinfo.inf",
                  "delimit  = ,\r\nskip     = 0\r\ndt       = 1\r\nti       = 0\r\nop       = 2\r\n"
                  "hi       = 3\r\nlo       = 4\r\ncl       = 5\r\nvol      = 6\r\noi       = 0\r\n"
                  "dtformat = CCYYMMDD\r\ntiformat = HHMM\r\next      = txt\r\ncf       = 2\r\n");
    }
    ~TInstallation() {
        UseExeFolder("");
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    TInstallation(const TInstallation&) = delete;
    TInstallation& operator=(const TInstallation&) = delete;

    static void WriteText(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // A daily price file data/<name>.txt of `days` bars from 2 January 2024 on.
    void WritePriceFile(const std::string& name, int days = 20) const {
        std::string text;
        for (int d = 0; d < days; ++d) {
            const int day = 2 + d;
            text += "202401" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," +
                    std::to_string(10 + d) + "," + std::to_string(12 + d) + "," + std::to_string(9 + d) + "," +
                    std::to_string(11 + d) + ",1000\r\n";
        }
        WriteText(data / (name + ".txt"), text);
    }

    int32_t AddPortfolio(const std::string& name) const {
        TPortfolioRec rec(0, name);
        rec.Insert(db);
        return rec.GetKey();
    }

    // A chart of a price file (made when `withFile`) in a portfolio.
    int32_t AddChart(int32_t portfolio, const std::string& name, bool withFile = true) const {
        if (withFile) WritePriceFile(name);
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "TXT";
        rec.Dir = data.string();
        rec.File = name;
        rec.Insert(db);
        return rec.GetKey();
    }

    // A swing set of the chart with two pivots.
    void AddSwingSet(int32_t chartNo, const std::string& name) const {
        TTableDb t(db, {"Swings", "Pivots"});
        TTableTransaction tx(t, TTableTransaction::Write);
        const int32_t number = GetNextKey(t, t.Table("Swings"), "SwingsNo");
        t.InsertRow(t.Table("Swings"), TFieldList()
                                           .Add("SwingsNo", int64_t{number})
                                           .Add("Name", name)
                                           .Add("ChartNo", int64_t{chartNo})
                                           .Add("Type", std::string("M")));
        for (int i = 0; i < 2; ++i)
            t.InsertRow(t.Table("Pivots"), TFieldList()
                                               .Add("SwingsNo", int64_t{number})
                                               .Add("Date", 45292.0 + i)
                                               .Add("Price", 10.0 + i)
                                               .Add("Type", std::string(i ? "H" : "L")));
        tx.Commit();
    }

    // A histogram of the chart with two rows: price lines for report type 3,
    // scores for every other type.
    void AddHistogram(int32_t chartNo, int reportType) const {
        TTableDb t(db, {"HISTGRMS", "HSTSCORS", "CPPLines"});
        TTableTransaction tx(t, TTableTransaction::Write);
        const int32_t number = GetNextKey(t, t.Table("HISTGRMS"), "HistogramNumber");
        t.InsertRow(t.Table("HISTGRMS"), TFieldList()
                                             .Add("HistogramNumber", int64_t{number})
                                             .Add("Name", "H" + std::to_string(number))
                                             .Add("ChartNo", int64_t{chartNo})
                                             .Add("ReportType", int64_t{reportType}));
        for (int i = 0; i < 2; ++i) {
            if (reportType == 3)
                t.InsertRow(t.Table("CPPLines"),
                            TFieldList().Add("HistogramNumber", int64_t{number}).Add("PRICE", std::string("10")));
            else
                t.InsertRow(t.Table("HSTSCORS"), TFieldList()
                                                     .Add("HistogramNumber", int64_t{number})
                                                     .Add("Date", 45292.0 + i)
                                                     .Add("Score", int64_t{i}));
        }
        tx.Commit();
    }

    // Rows of a table (name without ".cds"), all or those whose column equals value.
    int Count(const std::string& table, const std::string& column = {}, int64_t value = 0) const {
        TTableDb t(db, {table});
        const TTableRef& ref = t.Table(table);
        std::string sql = "SELECT COUNT(*) FROM " + ref.Q();
        if (!column.empty()) sql += " WHERE " + ref.Col(column) + " = ?1";
        TStatement st = t.Prepare(ref, sql);
        if (!column.empty()) st.Bind(1, value);
        st.Step();
        return static_cast<int>(st.First());
    }

    // Every row of the tables a portfolio touches, as one text to compare
    // before and after an operation that must change nothing.
    std::string Snapshot() const {
        std::string out;
        for (const char* table : {"Portfols", "Charts", "Swings", "Pivots", "HISTGRMS", "HSTSCORS", "CPPLines"}) {
            TTableDb t(db, {table});
            const TTableRef& ref = t.Table(table);
            TStatement st = t.Prepare(ref, "SELECT * FROM " + ref.Q() + " ORDER BY rowid");
            out += std::string(table) + ":";
            while (st.Step()) {
                for (const TTableColumn& c : ref.columns) out += st.Text(c.name) + "|";
                out += ";";
            }
            out += "\n";
        }
        return out;
    }

    std::filesystem::path base, bin, db, data;
    std::string ini;
};

}  // namespace portfolio_fixture
