// A broker live chart as a user opens it in the program, offscreen over the
// workstation double: the live-data panel's "New live chart" with the broker
// selected, the "IB Contract" dialog, a chart window that fills from the
// scripted history and follows the ticks; then the workstation closes the
// connection: the chart keeps its bars, the connection says it is not
// connected, and a live alert on the symbol shows as not listening.
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "live/alerts.h"
#include "live/ib_connection.h"
#include "live/ib_fake_tws.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/ui/alert_service.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace live_chart_road_ui_test {

double At(int y, int m, int d, int h, int min) {
    return static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, min);
}

class LiveChartRoad : public TDemoChartFixture {
protected:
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
    int HistoryId() const {
        for (const TFakeTwsCall& call : tws_->calls)
            if (call.name == "reqHistoricalData") return call.id;
        return -1;
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    FakeTws* tws_ = nullptr;
    double now_ = At(2024, 1, 5, 14, 42);

private:
    TLiveChartFactory* previous_factory_ = nullptr;
    IIBConnection* previous_broker_ = nullptr;
};

}  // namespace live_chart_road_ui_test

using live_chart_road_ui_test::At;
using live_chart_road_ui_test::LiveChartRoad;

TEST_F(LiveChartRoad, BrokerChartFillsFollowsTicksAndOutlivesTheConnection) {
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
    tws_ = InstallFakeTwsConnection();
    ASSERT_NE(tws_, nullptr);
    GlobalIBConnection()->SetClock([this] { return now_; });
    InstallIBConnection();
    main_ = std::make_unique<TQuovaneMainForm>();
    InstallLiveMainServices(*main_);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    QApplication::processEvents();

    // "New live chart" with the broker selected shows the contract dialog.
    int dialogs = 0;
    LiveDataServices().edit_ib_contract = [&]() -> std::shared_ptr<TBrokerContract> {
        ++dialogs;
        auto contract = std::make_shared<TBrokerContract>();
        contract->symbol = "ES";
        contract->bar_size = "5 mins";
        contract->duration = "1 day";
        contract->security_type = "STK";
        contract->exchange = "SMART";
        contract->what_to_show = "MIDPOINT";
        return contract;
    };
    main_->CommandAction(TCommandId::NewLiveChartAction)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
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
    EXPECT_NEAR(chart->GetLastBar().Date, At(2024, 1, 5, 14, 35), 1e-7);
    EXPECT_EQ(chart->GetName(), "ES-5 mins min");
    EXPECT_EQ(chart->GetVendor(), "IB");
    auto* count = window->findChild<QLabel*>("BarCountLabel");
    ASSERT_NE(count, nullptr);
    EXPECT_FALSE(count->isHidden());
    EXPECT_EQ(count->text(), "20 bars");
    const int first_visible = window->ChartBox()->View().FirstVisibleBar;
    EXPECT_EQ(window->ChartBox()->View().LastVisibleBar, 20) << first_visible;

    // A tick within the last bar's five minutes updates it; a later one opens the next.
    now_ = At(2024, 1, 5, 14, 37);
    tws_->FireTickPrice(id, 4, 4750);
    EXPECT_EQ(chart->LastBarIndex(), 20);
    EXPECT_EQ(chart->GetLastBar().Close, 4750.0f);
    EXPECT_EQ(chart->GetLastBar().High, 4750.0f);
    now_ = At(2024, 1, 5, 14, 41);
    tws_->FireTickPrice(id, 4, 4751.5);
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
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(GlobalIBConnection()->FindRequest(id), nullptr);
}
