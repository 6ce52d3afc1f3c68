// price_tool_fixture.h — a fake chart pane for the price tools' tests: 30
// daily bars around 120 with a few swing points (bar 2 high 150, bar 5 low
// 100, bar 10 high 150, bar 15 low 110, bar 20 high 140; the last bar's high
// 128 and low 127), primary pivots on those five bars when asked, and a
// settings folder whose ratio lists the tests write. Two pixels a point:
// prices 0 to 200 on a pane 400 high.
#pragma once
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/tests/fake_swings.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "tools/projection_grid.h"
#include "tools/tests/fake_tool_services.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A grid that records what the tools hand it.
class TRecordingGrid : public IProjectionGrid {
public:
    void AddProjectionRow(const TProjectionRow& row) override { rows.push_back(row); }
    void SortByPrice() override { ++sorts; }
    void BuildBins() override { ++bins; }
    void AddToReportSet(std::unique_ptr<TLineSet> set) override { sets.push_back(std::move(set)); }

    std::vector<TProjectionRow> rows;
    int sorts = 0, bins = 0;
    std::vector<std::unique_ptr<TLineSet>> sets;
};

class PriceToolTest : public DeskTest {
protected:
    PriceToolTest() : pane(330, 400), services(pane), swings({2, 5, 10, 15, 20}) {
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        std::vector<TBar> bars;
        for (double d = fixtures::Day(2024, 1, 1); bars.size() < 30; d += 1) {
            const int dow = civil::DayOfWeek(d);
            if (dow == 1 || dow == 7) continue;
            bars.push_back(fixtures::Bar(d, 120, 122, 118, 120));
        }
        auto set = [&](int bar, float high, float low, float close) {
            bars[static_cast<size_t>(bar - 1)] = fixtures::Bar(bars[static_cast<size_t>(bar - 1)].Date, close, high,
                                                               low, close);
        };
        set(2, 150, 146, 148);
        set(5, 104, 100, 102);
        set(10, 150, 146, 148);
        set(15, 114, 110, 112);
        set(20, 140, 136, 138);
        set(30, 128, 127, 127.5f);
        pane.chart = TChart::CreateFromBars('D', 2, bars);
        pane.view.SetRange(1, 32);
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 200;
    }
    ~PriceToolTest() override { GlobalOptions().UseSnap = saved_snap_; }

    void UseSwings() {
        swings.AttachChart(pane.chart.get());
        pane.swings = &swings;
    }

    // A projection list: the ratios enabled in rows 1.., the other rows off,
    // and the switches given ("Option=Percent", "ShowLabels=0", ...).
    static std::string RatioSection(const std::string& name, const std::vector<float>& ratios,
                                    const std::vector<std::string>& switches = {}) {
        std::string s = "[" + name + "]\n";
        for (int n = 1; n <= 16; ++n) {
            char row[64];
            const size_t i = static_cast<size_t>(n - 1);
            if (i < ratios.size())
                std::snprintf(row, sizeof row, "R%d=1,%g\n", n, static_cast<double>(ratios[i]));
            else
                std::snprintf(row, sizeof row, "R%d=0,0\n", n);
            s += row;
        }
        for (const std::string& k : switches) s += k + "\n";
        return s;
    }

    int X(int bar) const { return pane.view.BarToX(bar); }
    int Y(double price) const { return pane.view.PriceToY(price); }
    double Date(int bar) const { return pane.chart->GetBar(bar).Date; }
    int Click(TLineTool& tool, int bar, double price) { return tool.MouseDown(X(bar), Y(price), false); }
    void Move(TLineTool& tool, int bar, double price) { tool.MouseMove(X(bar), Y(price), false); }
    // A click at the exact price (the pixels only round it): the state's
    // click operation, as the mouse would run it.
    int Press(TLineTool& tool, int bar, float price) {
        const TChartPoint p = At(bar, price);
        switch (tool.State) {
            case TLineTool::kWaitClick1: tool.State = static_cast<uint8_t>(tool.Click1(p)); break;
            case TLineTool::kWaitClick2: tool.State = static_cast<uint8_t>(tool.Click2(p)); break;
            case TLineTool::kWaitClick3: tool.State = static_cast<uint8_t>(tool.Click3(p)); break;
            default: break;
        }
        return tool.State;
    }
    TChartPoint At(int bar, float price) const {
        TChartPoint p;
        p.Date = Date(bar);
        p.Price = price;
        p.X = X(bar);
        p.Y = Y(price);
        return p;
    }

    // Every figure drawn an even number of times: nothing left on the pane.
    bool XorBalanced() const { return XorFiguresBalanced(pane); }
    TLineSet& Lines() { return *services.lines; }
    // The committed set at `index` of the pane's objects.
    TLineSet* SetAt(int index) {
        if (index >= Lines().Count()) return nullptr;
        return dynamic_cast<TLineSet*>(Lines().Items()[static_cast<size_t>(index)].get());
    }
    // Prices of the set's levels with a ratio (the anchors left out), in order.
    static std::vector<float> RatioPrices(const TLineSet& set) {
        std::vector<float> out;
        for (const auto& o : set.Items())
            if (auto* p = dynamic_cast<const TPrice*>(o.get()); p && p->Value != 0) out.push_back(p->GetPrice1());
        return out;
    }

    TFakePane pane;
    TFakeToolServices services;
    TFakeSwings swings;
    TScriptedPrompt prompt;

private:
    bool saved_snap_ = false;
};
