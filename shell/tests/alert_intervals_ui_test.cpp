// Alerts and the interval of the chart they were made on, in the running
// program: every kind the chart window makes (a formula of the Alerts menu,
// one of My Alerts, the dual-time-frame and QV oscillator alerts, the
// trailing ATR stop's alert) made on a daily and on an intraday file chart
// fires on that chart, and not on a chart of the same symbol in another
// interval; alerts stored with either name of an intraday interval ("I" or
// its minutes) still fire on intraday charts. Alerts of the newest bar alone
// (price and time) watch the symbol, whatever its interval. Each kind opens
// its own window when it fires and from the Alerts list.
#include "chart/clause_encoders.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/alert_interval.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/iso_date_time.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/csi_fixture.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "live/ui/setup_alert_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"
#include "studies/formula_clauses.h"
#include "studies/formula_table.h"
#include "studies/monotonic_atr_analysis.h"
#include "studies/ui/monotonic_atr_form.h"
#include "studies/ui/price_band_slots.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace alert_intervals_ui_test {

namespace fs = std::filesystem;

// Closes of two cycles, one inside the other, in hundredths (as the files
// keep them), ended by a sharp fall: the fall breaks any trailing stop of a
// rise, and at some length of the cycles it turns the oscillator down.
std::vector<float> WaveCloses(int count) {
    std::vector<float> closes;
    for (int i = 0; i < count; ++i) {
        const double c = 100 + 20 * std::sin(i * 2 * M_PI / 150) + 6 * std::sin(i * 2 * M_PI / 24);
        closes.push_back(static_cast<float>(std::round(c * 100) / 100));
    }
    closes.push_back(closes.back() - 15);
    return closes;
}

std::vector<TBar> DailyBars(const std::vector<float>& closes) {
    std::vector<TBar> bars;
    double day = fixtures::Day(2021, 1, 4);
    for (float c : closes) {
        while (civil::DayOfWeek(day) == 1 || civil::DayOfWeek(day) == 7) day += 1;
        bars.push_back(fixtures::Bar(day, c, c + 0.5f, c - 0.5f, c, 1000, 0));
        day += 1;
    }
    return bars;
}

// Bars of `minutes` from 09:30 to 16:00 on weekdays, stamped at their end.
std::vector<TBar> IntradayBars(const std::vector<float>& closes, int minutes) {
    std::vector<TBar> bars;
    double day = fixtures::Day(2024, 3, 4);
    int slot = 0;
    const int per_day = 390 / minutes;
    for (float c : closes) {
        if (slot == per_day) {
            slot = 0;
            day += 1;
            while (civil::DayOfWeek(day) == 1 || civil::DayOfWeek(day) == 7) day += 1;
        }
        const double at = day + (9 * 60 + 30 + (slot + 1) * minutes) / 1440.0;
        bars.push_back(fixtures::Bar(at, c, c + 0.5f, c - 0.5f, c, 100, 0));
        ++slot;
    }
    return bars;
}

// The length of wave at which the dialogs' default dual-time-frame alert and
// a QV oscillator alert of bands 1 and 99 both hit on the last bar.
int HittingLength(char letter, const std::function<std::vector<TBar>(int)>& bars_of) {
    TAlertList scratch({}, "");
    for (int n = 900; n > 400; --n) {
        auto chart = TChart::CreateFromBars(letter, 2, bars_of(n));
        TQVDualTimeFrameMomentumAlert dual(scratch);
        dual.Interval = letter == 'I' ? "5" : "D";
        dual.SetSlowTypeFromInterval();
        dual.SetSlowLengths(13, 8, 5, 5, 20, 80);
        dual.SetFastLengths(13, 8, 5, 5, 20, 80);
        TQVOscOBorOSAlert obos(scratch);
        obos.RSILength = 13, obos.StochLength = 8, obos.MA1Length = 5, obos.MA2Length = 5;
        obos.LowerPct = 99, obos.UpperPct = 1;
        const bool hits = dual.Check(chart.get()) && obos.Check(chart.get());
        // The alerts' formulas go back to the chart they read between tests.
        AlertVariables().SetChart(&AlertScratchChart());
        if (hits) return n;
    }
    return 0;
}

std::string CqgText(const std::vector<TBar>& bars, int minutes) {
    std::string text = "WAVE," + std::to_string(minutes) + "\nDate,Time,Open,High,Low,Close,Vol\n";
    for (const TBar& b : bars) {
        const civil::Ymd d = civil::YmdFromSerial(std::floor(b.Date));
        const int tod = static_cast<int>(std::lround((b.Date - std::floor(b.Date)) * 1440));
        char line[160];
        std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d,%.2f,%.2f,%.2f,%.2f,%.0f\n", d.month, d.day, d.year,
                      tod / 60, tod % 60, b.Open, b.High, b.Low, b.Close, b.Volume);
        text += line;
    }
    return text;
}

class AlertIntervals : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        clauses::InstallFormulaClauseEncoders();
        RegisterPriceBandSlots();
        InstallMonotonicATR();
        popup_ = GlobalOptions().AlertPopUp;
        GlobalOptions().AlertPopUp = false;
        AddWaveCharts();
        // The Alerts menu's formula and one of My Alerts: any close above 0.
        TClauseEncoders& e = *InstalledClauseEncoders();
        const std::string any_close = e.EncodeBarPriceClause("close") + e.EncodeCompareClause(">") +
                                      e.EncodePriceClause(2, 0);
        ChartWindowServices().AlertFormulas.Fill([any_close] {
            return std::vector<TAlertFormulaItem>{{"Any close", any_close, "", false, false, "", ""}};
        });
        ChartWindowServices().PersonalAlertFormulas.Fill([any_close] {
            return std::vector<TAlertFormulaItem>{{"Mine", any_close, "", false, false, "", ""}};
        });
        // Alerts kept from before: intraday ones under either name, and a daily one.
        std::ofstream(GetAlertsFolder() + "/alerts.qv")
            << "<?xml version=\"1.0\"?><QV6 version=\"6.01\"><properties emailEnabled=\"0\"/><alerts>"
               "<chartAlert symbol=\"Wave\" interval=\"I\" formula=\"CL &gt; 0\" userFormula=\"stored I\"/>"
               "<chartAlert symbol=\"wave\" interval=\"5\" formula=\"CL &gt; 0\" userFormula=\"stored 5\"/>"
               "<chartAlert symbol=\"Wave\" interval=\"D\" formula=\"CL &gt; 0\" userFormula=\"stored D\"/>"
               "</alerts></QV6>";
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        QApplication::processEvents();
        ASSERT_NE(ProgramAlertList(), nullptr);
        ASSERT_EQ(ProgramAlertList()->Count(), 3);
        for (const auto& [name, chart_no] : chart_numbers_) {
            // The weekly bars are asked for as "Load a Data File" asks.
            TChartOpenRequest request;
            request.chart_no = chart_no;
            request.bar_type = name == "W" ? 'W' : 'D';
            windows_[name] = OpenChartWindow(*main_->ScreenManager(), request);
            if (windows_[name]) main_->ScreenManager()->AddWindowTab(windows_[name]);
            QApplication::processEvents();
            ASSERT_TRUE(windows_[name]) << name;
            ASSERT_EQ(windows_[name]->GetChart()->GetSymbol(), "Wave") << name;
        }
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().create_quote_list = nullptr;
        MainFormServices().free_lists = nullptr;
        MainFormServices().add_pane_alert = nullptr;
        StopAlertService();
        ChartWindowServices().AlertFormulas.Clear();
        ChartWindowServices().PersonalAlertFormulas.Clear();
        ChartWindowServices().TrailingATRAlert.Clear();
        ChartWindowServices().TrailingATROn = nullptr;
        ChartWindowServices().EditMyAlerts.Clear();
        SetPriceAnalysisMaker(TPriceSlot::kTrailingATRStop, nullptr);
        SetMonotonicATRFormMaker(nullptr);
        SetAtrAlertSoundPlayer(nullptr);
        RegisterChartBoxIndicators({});
        InstallClauseEncoders(nullptr);
        GlobalOptions().AlertPopUp = popup_;
        TDemoChartFixture::TearDown();
    }

    // "Wave" daily and weekly (one data file) and "Wave" of 5 and of 15
    // minutes, each long enough for its alerts to hit on the last bar.
    void AddWaveCharts() {
        const int days = HittingLength('D', [](int n) { return DailyBars(WaveCloses(n)); });
        const int fives = HittingLength('I', [](int n) { return IntradayBars(WaveCloses(n), 5); });
        ASSERT_GT(days, 0);
        ASSERT_GT(fives, 0);
        const fs::path folder = base_ / "wave";
        csi::WriteFolder(folder, {{"WAVE CO", "WAVE", DailyBars(WaveCloses(days))}});
        std::ofstream(folder / "WAVE5.csv") << CqgText(IntradayBars(WaveCloses(fives), 5), 5);
        std::ofstream(folder / "WAVE15.csv") << CqgText(IntradayBars(WaveCloses(fives / 3), 15), 15);
        struct Rec { const char* window; char type; const char* vendor; const char* file; };
        for (const Rec r : {Rec{"D", 'D', "CSI", "WAVE CO"}, Rec{"W", 'W', "CSI", "WAVE CO"},
                            Rec{"5", 'I', "CQG", "WAVE5"}, Rec{"15", 'I', "CQG", "WAVE15"}}) {
            TChartRec rec;
            rec.SetName("Wave");
            rec.Type = r.type;
            rec.PortfolioNo = charts_->demo;
            rec.Vendor = r.vendor;
            rec.Dir = folder.string();
            rec.File = r.file;
            rec.Insert(charts_->db);
            chart_numbers_[r.window] = rec.GetKey();
        }
    }

    // Triggers `action` of `window` and presses OK in the setup dialog it
    // opens, after `fill` worked it.
    static void MakeThrough(QAction* action, const std::function<void(QWidget&)>& fill = {}) {
        ASSERT_TRUE(action);
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            ASSERT_TRUE(w);
            shown = true;
            if (fill) fill(*w);
            auto* ok = w->findChild<QPushButton*>("OKButton");
            ASSERT_TRUE(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        action->trigger();
        EXPECT_TRUE(shown) << action->text().toStdString();
    }
    static void Type(QWidget& form, const char* name, const char* text) {
        auto* field = form.findChild<QLineEdit*>(name);
        ASSERT_TRUE(field) << name;
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Every kind the chart window makes, made on `window`; the alerts added.
    std::vector<TAlert*> MakeEveryKind(TChartChildWindow& window) {
        TAlertList& list = *ProgramAlertList();
        const int before = list.Count();
        MakeThrough(window.findChild<QMenu*>("AlertsItems")->actions().front());
        QMenu* mine = window.findChild<QMenu*>("MyAlertsItem");
        QMetaObject::invokeMethod(qobject_cast<QMenu*>(mine->parent()), "aboutToShow");
        MakeThrough(mine->actions().value(0));
        MakeThrough(window.findChild<QAction*>("DualTimeFrameAlertItem"));
        MakeThrough(window.findChild<QAction*>("OscillatorAlertItem"), [](QWidget& w) {
            Type(w, "UpperEdit", "1");
            Type(w, "LowerEdit", "99");
        });
        // The trailing ATR stop of a rise from the chart's first bars, as a
        // workspace gives it back; its alert is made by the stop.
        TChart& chart = *window.GetChart();
        pugi::xml_document doc;
        const std::string stop = "<monotonicATR AltertActive=\"1\" length=\"5\" factor=\"0.5\" isBull=\"1\" startBar=\"" +
                                 FormatIsoDateTime(chart.GetBar(40).Date) + "\"/>";
        EXPECT_TRUE(doc.load_string(stop.c_str()));
        SetPaneMonotonicATR(*window.ChartBox(),
                            TTIMonotonicATRAnalysis::CreateForXml(&window.ChartBox()->View(), doc.first_child()));
        std::vector<TAlert*> made;
        for (int i = before; i < list.Count(); ++i) made.push_back(list.Item(i));
        return made;
    }
    // The alerts a bar check of `window`'s chart fires, every alert armed before.
    std::set<TAlert*> FiredBy(TChartChildWindow& window) {
        TAlertList& list = *ProgramAlertList();
        for (int i = 0; i < list.Count(); ++i) list.Item(i)->Status = 0;
        ChartWindowServices().AlertList->CheckBar(*window.GetChart(), false);
        QApplication::processEvents();   // the queued firings run
        std::set<TAlert*> fired;
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->Status == 1) fired.insert(list.Item(i));
        return fired;
    }

    std::map<std::string, int32_t> chart_numbers_;
    std::map<std::string, TChartChildWindow*> windows_;
    std::unique_ptr<TQuovaneMainForm> main_;
    TScriptedPrompt prompt_;
    bool popup_ = true;
};

TEST_F(AlertIntervals, EveryKindFiresOnTheIntervalItWasMadeOn) {
    TAlertList& list = *ProgramAlertList();
    std::map<TAlert*, std::string> made_on;
    for (int i = 0; i < list.Count(); ++i) made_on[list.Item(i)] = "stored";
    for (const char* origin : {"D", "5"}) {
        const std::vector<TAlert*> made = MakeEveryKind(*windows_[origin]);
        std::set<int> kinds;
        for (TAlert* a : made) {
            made_on[a] = origin;
            kinds.insert(a->GetKind());
            EXPECT_EQ(a->Interval, AlertIntervalOf(*windows_[origin]->GetChart())) << a->UserFormula;
        }
        EXPECT_EQ(kinds, (std::set<int>{kAlertFullChart, kAlertIndicator, kAlertDualTimeFrame, kAlertQVOscObOs}))
            << "made on " << origin;
        EXPECT_EQ(made.size(), 5u) << "made on " << origin;
    }
    const std::pair<const char*, const char*> names[] = {{"D", "D"}, {"W", "W"}, {"5", "5"}, {"15", "15"}};
    for (const auto& [window, name] : names) EXPECT_EQ(AlertIntervalOf(*windows_[window]->GetChart()), name);

    for (const char* target : {"D", "W", "5", "15"}) {
        const std::set<TAlert*> fired = FiredBy(*windows_[target]);
        for (const auto& [alert, origin] : made_on) {
            bool expected = origin == target;
            if (origin == "stored") {
                const bool intraday = std::string(target) == "5" || std::string(target) == "15";
                expected = (alert->UserFormula == "stored I" && intraday) ||
                           (alert->UserFormula == "stored 5" && std::string(target) == "5") ||
                           (alert->UserFormula == "stored D" && std::string(target) == "D");
            }
            EXPECT_EQ(fired.count(alert) == 1, expected)
                << "kind " << alert->GetKind() << " \"" << alert->UserFormula << "\" made on " << origin
                << " (interval \"" << alert->Interval << "\"), checked on " << target;
        }
    }
}

// An alert of the newest bar alone (a price or time alert) watches its
// symbol: it fires on the chart it was made on, daily or intraday, and on
// any other interval of that symbol.
TEST_F(AlertIntervals, PriceAlertsWatchTheSymbolInEveryInterval) {
    TAlertList& list = *ProgramAlertList();
    const int before = list.Count();
    for (const char* origin : {"D", "5"}) {
        TChartChildWindow& w = *windows_[origin];
        bool shown = false;
        WhenModalShown([&](QWidget* dialog) {
            ASSERT_TRUE(dialog);
            shown = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        });
        // A price alert well under every close.
        TNewAlert alert;
        alert.kind = kAlertLastBar;
        TClauseEncoders& e = *InstalledClauseEncoders();
        alert.condition = e.EncodeBarPriceClause("close") + e.EncodeCompareClause(">") +
                          e.EncodePriceClause(w.GetChart()->GetPriceType(), 1);
        alert.window_id = w.ChartId();
        alert.symbol = w.GetChart()->GetSymbol();
        alert.interval = AlertIntervalOf(*w.GetChart());
        ChartWindowServices().AlertList->AddAlert(alert);
        EXPECT_TRUE(shown);
    }
    ASSERT_EQ(list.Count(), before + 2);
    for (const char* target : {"D", "W", "5", "15"}) {
        const std::set<TAlert*> fired = FiredBy(*windows_[target]);
        EXPECT_EQ(fired.count(list.Item(before)), 1u) << target;
        EXPECT_EQ(fired.count(list.Item(before + 1)), 1u) << target;
    }
}

// Each kind made from the chart's popup opens its own window when it fires
// and from the Alerts list's Edit: the formula alert the formula window, the
// dual-time-frame and oscillator alerts theirs, the trailing ATR stop's
// alert the stop's "ATR Alert" window, which shows it fired.
TEST_F(AlertIntervals, EveryKindOpensItsOwnWindowWhenItFiresAndFromTheList) {
    GlobalOptions().AlertPopUp = true;
    const std::vector<TAlert*> made = MakeEveryKind(*windows_["D"]);
    ASSERT_EQ(made.size(), 5u);
    // The visible window of the kind's own class, exactly one.
    const auto own_windows = [](int kind) {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            const bool own = kind == kAlertIndicator       ? dynamic_cast<TfrmTIMonotonicATR*>(w) != nullptr
                             : kind == kAlertDualTimeFrame ? dynamic_cast<TSetupDualTimeFrameMomentumAlertForm*>(w) != nullptr
                             : kind == kAlertQVOscObOs     ? dynamic_cast<TSetupQVOscOBorOSAlertForm*>(w) != nullptr
                                                           : dynamic_cast<TSetupAlertForm*>(w) != nullptr &&
                                                                 !dynamic_cast<TSetupDualTimeFrameMomentumAlertForm*>(w) &&
                                                                 !dynamic_cast<TSetupQVOscOBorOSAlertForm*>(w);
            if (own) found.push_back(w);
        }
        return found;
    };
    const auto close_all = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        QApplication::processEvents();
    };
    const auto alert_windows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (dynamic_cast<TSetupAlertForm*>(w) || dynamic_cast<TfrmTIMonotonicATR*>(w))) ++n;
        return n;
    };
    for (TAlert* alert : made) {
        SCOPED_TRACE("kind " + std::to_string(alert->GetKind()) + " \"" + alert->UserFormula + "\"");
        for (const char* road : {"fired", "Edit in the Alerts list"}) {
            SCOPED_TRACE(road);
            close_all();
            ASSERT_EQ(alert_windows(), 0);
            if (std::string(road) == "fired") {
                // Only this alert armed: one window comes.
                for (TAlert* other : made) other->Status = 1;
                alert->Status = 0;
                ChartWindowServices().AlertList->CheckBar(*windows_["D"]->GetChart(), false);
                ASSERT_TRUE(WaitFor([&] { return alert_windows() > 0; })) << "no window as it fired";
                EXPECT_EQ(alert->Status, 1);
            } else {
                ProgramAlertList()->ShowAlertWindow(alert);
                ASSERT_TRUE(WaitFor([&] { return alert_windows() > 0; })) << "no window from the list";
            }
            EXPECT_EQ(own_windows(alert->GetKind()).size(), 1u);
            EXPECT_EQ(alert_windows(), 1) << "another kind's window came too";
            if (alert->GetKind() == kAlertIndicator) {
                for (QWidget* w : own_windows(kAlertIndicator)) {
                    EXPECT_NE(w->windowTitle().indexOf(" - Triggered "), -1) << w->windowTitle().toStdString();
                }
            }
        }
    }
    close_all();
}

TEST(AlertIntervalNames, EitherNameOfAnIntradayIntervalMatches) {
    struct Case { const char* stored; const char* chart; bool same; };
    const Case cases[] = {{"D", "D", true},   {"d", "D", true},  {"D", "W", false},  {"5", "5", true},
                          {"5", "15", false}, {"I", "5", true},  {"I", "15", true},  {"5", "I", true},
                          {"I", "D", false},  {"D", "I", false}, {" 5 ", "5", true}, {"I", "0", false},
                          {"I", "I", true},   {"", "D", false},  {"Daily", "Daily", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SameAlertInterval(c.stored, c.chart), c.same) << "\"" << c.stored << "\" \"" << c.chart << "\"";
}

}  // namespace alert_intervals_ui_test
