// demo_charts.h — the base folder that chart windows are opened from in the
// tests: a portfolio "Demo" of three charts over data files (Gamma daily,
// Alpha weekly, Beta daily: chart numbers 1, 2 and 3; 300, 400 and 400 bars)
// and a portfolio "Another" without charts. The base folder is the test's
// own (the caller has pointed the program's folders at `root`).
#pragma once
#include "chart/chart_catalog.h"
#include "core/chart_rec.h"
#include "core/table_schema.h"
#include "core/text_utils.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct TDemoCharts {
    explicit TDemoCharts(const std::filesystem::path& root) : db(root / "db"), data(root / "data") {
        using fixtures::Day;
        using fixtures::Weekdays;
        CreateInstallationTables(db);
        csi::WriteFolder(data, {{"ALPHA CO", "ALFA", Weekdays(Day(2022, 1, 3), 400, 50, 0.1f)},
                                {"BETA CO", "BETA", Weekdays(Day(2022, 1, 3), 400, 80, 0.05f)},
                                {"GAMMA CO", "GAMA", Weekdays(Day(2022, 1, 3), 300, 20, 0.02f)}});
        demo = AddPortfolio(db, "Demo");
        empty = AddPortfolio(db, "Another");
        for (const char* name : {"Gamma", "Alpha", "Beta"}) AddChart(name, std::string(name) == "Alpha" ? 'W' : 'D');
    }
    void AddChart(const std::string& name, char type) const {
        TChartRec rec;
        rec.SetName(name);
        rec.Type = type;
        rec.PortfolioNo = demo;
        rec.Vendor = "CSI";
        rec.Dir = data.string();
        rec.File = UpperCase(name) + " CO";
        rec.Insert(db);
    }

    // A tick chart "Ticks" of `file` (a tick file's name) in `portfolio`;
    // returns its chart number.
    int32_t AddTickChart(int32_t portfolio, const std::string& file) const {
        TChartRec rec;
        rec.SetName("Ticks");
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "XT";
        rec.Dir = data.string();
        rec.File = file;
        rec.Insert(db);
        return rec.GetKey();
    }

    std::filesystem::path db, data;
    int32_t demo = 0, empty = 0;
};
