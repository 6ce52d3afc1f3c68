// scanner_fixture.h — what the trade scanner's tests share: a base folder of
// their own with the demo portfolio (Gamma and Beta daily, Alpha weekly) and
// room for more charts, and a scan item that records where it was asked and
// hits on chosen bars.
#pragma once
#include "chart/tests/ui/demo_charts.h"
#include "core/chart.h"
#include "core/folders.h"
#include "portfolio/scan_items.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace scanner_fixture {

// What one recording item saw.
struct TSeen {
    std::string chart;
    int bar = 0;
    int last_bar = 0;
    double date = 0;
    bool had_swings = false;
};

class TRecordingItem : public TChartScanner {
public:
    TRecordingItem(std::string name, std::vector<TSeen>* seen) : name_(std::move(name)), seen_(seen) {}
    std::string GetName() const override { return name_; }
    std::string GetCategory() const override { return "Cat-" + name_; }
    std::string GetBuyRef() const override { return "b" + name_; }
    std::string GetSellRef() const override { return "s" + name_; }
    bool NeedsSwings() const override { return needs_swings; }
    bool Edit(QWidget*) override { return false; }
    bool Evaluate(const TChart& chart, int bar) override {
        if (seen_)
            seen_->push_back({chart.GetName(), bar, chart.LastBarIndex(), chart.GetBar(bar).Date,
                              chart.HasSwings()});
        if (throws_on.count(chart.GetName())) throw std::runtime_error("Bad value. ");
        return hit_all || hit_charts.count(chart.GetName()) > 0;
    }

    bool needs_swings = false;
    bool hit_all = false;
    std::set<std::string> hit_charts;
    std::set<std::string> throws_on;

private:
    std::string name_;
    std::vector<TSeen>* seen_;
};

// A base folder of its own per test, with the demo charts in it.
class TScannerBase : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("qv_scanner_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string() + "/");
        charts_ = std::make_unique<TDemoCharts>(root_);
    }
    void TearDown() override {
        charts_.reset();
        UseExeFolder("");
        std::filesystem::remove_all(root_);
    }
    // A chart of the portfolio over its own data file; its number.
    int32_t AddChart(int32_t portfolio, const std::string& name, char type, const std::vector<TBar>& bars) {
        const std::filesystem::path folder = root_ / ("d_" + name);
        csi::WriteFolder(folder, {{name + " CO", name.substr(0, 4), bars}});
        TChartRec rec;
        rec.SetName(name);
        rec.Type = type;
        rec.PortfolioNo = portfolio;
        rec.Vendor = "CSI";
        rec.Dir = folder.string();
        rec.File = name + " CO";
        rec.Insert(charts_->db);
        return rec.GetKey();
    }
    // A chart whose data file does not exist.
    int32_t AddMissingChart(int32_t portfolio, const std::string& name) {
        TChartRec rec;
        rec.SetName(name);
        rec.Type = 'D';
        rec.PortfolioNo = portfolio;
        rec.Vendor = "CSI";
        rec.Dir = (root_ / "nowhere").string();
        rec.File = "NOTHING";
        rec.Insert(charts_->db);
        return rec.GetKey();
    }

    std::filesystem::path root_;
    std::unique_ptr<TDemoCharts> charts_;
};

}  // namespace scanner_fixture
