// A broker live chart as a user opens it in the program, offscreen over the
// workstation double: the live-data panel's "New live chart" with the broker
// selected, the "IB Contract" dialog, a chart window that fills from the
// scripted history and follows the ticks; then the workstation closes the
// connection: the chart keeps its bars, the connection says it is not
// connected, and a live alert on the symbol shows as not listening.
#include "chart/indicator_template.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ib_connection.h"
#include "live/ib_fake_tws.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/tests/live_chart_fakes.h"
#include "live/ui/alert_service.h"
#include "live/ui/ib_contract_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ib_contract_steps.h"
#include "shell/ui/live_panel.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace live_chart_road_ui_test {

class LiveChartRoad : public TDemoChartFixture {
protected:
    static double At(int y, int m, int d, int h, int min) {
        return static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, min);
    }
    void SetUp() override {
        TDemoChartFixture::SetUp();
        previous_factory_ = LiveChartFactory();
        previous_broker_ = IBConnection();
    }
    void TearDown() override {
        StopAlertService();
        main_.reset();
        FreeIBConnection();
        SetIBConnection(previous_broker_);
        SetLiveChartFactory(previous_factory_);
        LiveDataServices() = {};
        MainFormServices() = {};
        TDemoChartFixture::TearDown();
    }
    TChartChildWindow* ChartWindow() const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TChartChildWindow*>(w); chart && !chart->IsClosed()) return chart;
        return nullptr;
    }
    int IdOf(const std::string& name) const {
        for (const TFakeTwsCall& call : tws_->calls)
            if (call.name == name) return call.id;
        return -1;
    }
    int HistoryId() const { return IdOf("reqHistoricalData"); }

    std::unique_ptr<TQuovaneMainForm> main_;
    FakeTws* tws_ = nullptr;
    double now_ = 0;

private:
    TLiveChartFactory* previous_factory_ = nullptr;
    IIBConnection* previous_broker_ = nullptr;
};

}  // namespace live_chart_road_ui_test

using live_chart_road_ui_test::LiveChartRoad;

TEST_F(LiveChartRoad, BrokerChartFillsFollowsTicksAndOutlivesTheConnection) {
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
    now_ = At(2024, 1, 5, 14, 42);
    // The default template of new live charts draws thick bars.
    TIndicatorTemplate thick;
    thick.state.SetThickBars();
    ASSERT_TRUE(thick.Save(GetTemplatesFolder() + "/live.tpl"));
    WriteIniString("QV.INI", "Livedata", "DefaultTemplate", "live.tpl");
    tws_ = InstallFakeTwsConnection();
    ASSERT_NE(tws_, nullptr);
    GlobalIBConnection()->SetClock([this] { return now_; });
    main_ = std::make_unique<TQuovaneMainForm>();
    InstallLiveMainServices(*main_);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QApplication::processEvents();

    // "New live chart" with the broker selected shows "IB Contract": ES in
    // five-minute bars over one day, a stock.
    bool seen = false;
    FillIbContractWhenShown(seen, {"ES", "5 mins", "1 day", TIBcontractForm::kStock, false});
    main_->CommandAction(TCommandId::NewLiveChartAction)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    TChartChildWindow* window = ChartWindow();
    ASSERT_NE(window, nullptr);
    const int id = HistoryId();
    ASSERT_GT(id, 0);
    TChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->LastBarIndex(), 0) << "the history has not come yet";
    EXPECT_TRUE(window->IsLive());

    // The scripted history, then its end: the window shows the bars.
    float price = 4700;
    for (int i = 0; i < 20; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "20240105  %02d:%02d:00", 13 + i * 5 / 60, i * 5 % 60);
        tws_->FireHistoricalData(id, date, price, price + 2, price - 1.5, price + 1, 100 + i);
        price += i % 3 == 0 ? -2.0f : 1.5f;
    }
    tws_->FireHistoricalData(id, "finished-20240105  13:00:00-20240105  14:40:00", -1, -1, -1, -1, -1);
    QApplication::processEvents();
    ASSERT_EQ(window->GetChart(), chart);
    EXPECT_EQ(chart->LastBarIndex(), 20);
    EXPECT_TRUE(window->ChartBox()->GetState().IsThickBars()) << "the default template";
    EXPECT_NEAR(chart->GetLastBar().Date, At(2024, 1, 5, 14, 35), 1e-7);
    EXPECT_EQ(chart->GetName(), "ES-5") << "named by the letter of its one-day duration";
    // Its tab, added while the history was on its way, reads the name it has now.
    QTabBar* tabs = main_->ChartTabBar();
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), window->windowTitle());
    EXPECT_TRUE(tabs->tabText(0).contains("ES-5")) << tabs->tabText(0).toStdString();
    EXPECT_EQ(chart->GetIntervalCode(), 'I');
    EXPECT_EQ(chart->GetVendor(), "IB");
    auto* count = window->findChild<QLabel*>("BarCountLabel");
    ASSERT_NE(count, nullptr);
    EXPECT_FALSE(count->isHidden());
    EXPECT_EQ(count->text(), "20 bars");
    const int first_visible = window->ChartBox()->View().FirstVisibleBar;
    EXPECT_EQ(window->ChartBox()->View().LastVisibleBar, 20) << first_visible;

    // A tick within the last bar's five minutes updates it; a later one opens the next.
    now_ = At(2024, 1, 5, 14, 37);
    const int market = IdOf("reqMktData");
    tws_->FireTickPrice(market, 4, 4750);
    EXPECT_EQ(chart->LastBarIndex(), 20);
    EXPECT_EQ(chart->GetLastBar().Close, 4750.0f);
    EXPECT_EQ(chart->GetLastBar().High, 4750.0f);
    now_ = At(2024, 1, 5, 14, 41);
    tws_->FireTickPrice(market, 4, 4751.5);
    QApplication::processEvents();
    EXPECT_EQ(chart->LastBarIndex(), 21);
    EXPECT_EQ(chart->GetLastBar().Close, 4751.5f);

    // "Add 50" asks the broker for nothing and keeps the bars.
    window->findChild<QToolButton*>("AddBarsButton")->click();
    EXPECT_EQ(chart->LastBarIndex(), 21);
    EXPECT_EQ(tws_->CallTexts("reqHistoricalData").size(), 1u);

    // A live alert on the symbol listens through the broker.
    TAlertList* alerts = ProgramAlertList();
    ASSERT_NE(alerts, nullptr);
    TAlertRequest request;
    request.kind = kAlertLastBar;
    request.symbol = "ES";
    request.interval = "5";
    request.formula = request.user_formula = "CL > 100";
    request.quiet = true;
    TAlert* alert = alerts->AddAlert(request);
    ASSERT_TRUE(alert);
    alert->Live = true;
    alert->RequestData();
    EXPECT_TRUE(alert->IsListening());
    main_->HandleAppIdle();
    auto* alert_button = main_->findChild<QToolButton*>("AlistListButton");
    ASSERT_NE(alert_button, nullptr);
    EXPECT_EQ(alert_button->text(), "A");

    if (const char* dir = std::getenv("QV_LIVECHART_SHOT")) main_->grab().save(QString(dir) + "/livechart-road.png");

    // The workstation closes the connection.
    tws_->FireConnectionClosed();
    QApplication::processEvents();
    EXPECT_FALSE(GlobalIBConnection()->IsConnected());
    EXPECT_EQ(window->GetChart(), chart);
    EXPECT_EQ(chart->LastBarIndex(), 21);
    EXPECT_FALSE(alert->IsListening());
    main_->HandleAppIdle();
    EXPECT_EQ(alert_button->text(), "A?");

    // Closing the window cancels the chart's request.
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);   // the workspace is not saved
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GlobalIBConnection()->FindRequest(id), nullptr);
}

TEST_F(LiveChartRoad, DataManagerChartOpensFollowsItsFeedAndAddsBars) {
    live_chart_fakes::TScriptedESignalFeed feed;
    feed.history = 200;
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedESignal);
    main_ = std::make_unique<TQuovaneMainForm>();
    InstallLiveMainServices(*main_);
    SetESignalFeed(&feed);   // the program's own feed was installed with the services
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QApplication::processEvents();

    // The panel's symbol, interval and bar count, then "New live chart".
    TLivePanel& panel = *main_->LivePanel();
    panel.SymbolBox()->setEditText("ES");
    panel.IntervalBox()->setEditText("5");
    panel.BarsBox()->setText("30");
    main_->CommandAction(TCommandId::NewLiveChartAction)->trigger();
    QApplication::processEvents();
    TChartChildWindow* window = ChartWindow();
    ASSERT_NE(window, nullptr);
    TChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(feed.requests.size(), 1u);
    EXPECT_EQ(feed.requests[0].bar_count, 30);
    EXPECT_EQ(chart->LastBarIndex(), 30);
    EXPECT_EQ(chart->GetName(), "ES-5 min");
    EXPECT_EQ(window->findChild<QLabel*>("BarCountLabel")->text(), "30 bars");

    // The feed's next forming bar opens a bar; its update changes it.
    const TESignalRequest request = feed.open.at(7);
    TESignalQuoteView view;
    view.time = chart->GetLastBar().Date + 5.0 / 1440.0;
    view.open = view.high = view.low = view.close = 250;
    request.on_forming_bar(view);
    EXPECT_EQ(chart->LastBarIndex(), 31);
    view.close = view.high = 252;
    request.on_forming_bar(view);
    EXPECT_EQ(chart->LastBarIndex(), 31);
    EXPECT_EQ(chart->GetLastBar().Close, 252.0f);

    // "Add 50": the loaded bars and 50 more, under a new handle.
    window->findChild<QToolButton*>("AddBarsButton")->click();
    ASSERT_EQ(feed.rerequests.size(), 1u);
    EXPECT_EQ(feed.rerequests[0].count, 81);
    EXPECT_EQ(chart->LastBarIndex(), 81);
    EXPECT_EQ(window->findChild<QLabel*>("BarCountLabel")->text(), "81 bars");

    // With a second live chart open, its key Ctrl+5 typed into that chart's
    // pane adds bars to that chart alone.
    panel.SymbolBox()->setEditText("NQ");
    main_->CommandAction(TCommandId::NewLiveChartAction)->trigger();
    QApplication::processEvents();
    auto* second = qobject_cast<TChartChildWindow*>(main_->MdiArea()->activeSubWindow());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, window);
    ASSERT_NE(second->GetChart(), nullptr);
    ASSERT_EQ(second->GetChart()->LastBarIndex(), 30);
    second->activateWindow();
    second->ChartBox()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitFor([second] { return QApplication::focusWidget() == second->ChartBox(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    ASSERT_EQ(feed.rerequests.size(), 2u) << "Ctrl+5 added no bars";
    EXPECT_EQ(feed.rerequests[1].count, 80);
    EXPECT_EQ(second->GetChart()->LastBarIndex(), 80);
    EXPECT_EQ(chart->LastBarIndex(), 81) << "the other chart keeps its bars";

    // Closing the window cancels the request in use.
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);   // the workspace is not saved
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(feed.cancelled, std::vector<int>{8});
}
