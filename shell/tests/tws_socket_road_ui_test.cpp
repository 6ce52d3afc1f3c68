// The broker's whole road over the real socket client and the scripted
// workstation on 127.0.0.1, offscreen: the program connects at start-up to
// the address of QV.INI [IB], the live-data panel's "New live chart" opens
// "IB Contract", a chart window fills from the scripted history and follows
// the scripted ticks, a live alert on the symbol fires; then the workstation
// drops the connection: the chart keeps its bars, the alert shows it is not
// listening; opening the alert list asks to connect again and listens anew.
#include "chart/indicator_template.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ib_connection.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/tws_script_server.h"
#include "live/tws_socket_client.h"
#include "live/tws_wire.h"
#include "live/ui/alert_service.h"
#include "live/ui/ib_contract_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tws_socket_road_ui_test {

class TwsSocketRoad : public TDemoChartFixture {
protected:
    static double At(int y, int m, int d, int h, int min) {
        return static_cast<double>(civil::SerialFromYmd(y, m, d)) + civil::SerialTime(h, min);
    }
    void SetUp() override {
        TDemoChartFixture::SetUp();
        previous_factory_ = LiveChartFactory();
        previous_broker_ = IBConnection();
        FreeIBConnection();
        SetTwsClientMaker(nullptr);   // the program's own socket client
    }
    void TearDown() override {
        StopAlertService();
        main_.reset();
        FreeIBConnection();
        SetTwsMainThreadPoster(nullptr);
        SetIBConnection(previous_broker_);
        SetLiveChartFactory(previous_factory_);
        LiveDataServices() = {};
        MainFormServices() = {};
        TDemoChartFixture::TearDown();
    }
    // Runs the event loop until `done` holds; at most fifteen seconds.
    static bool WaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QTest::qWait(10);
        }
        return true;
    }
    TChartChildWindow* ChartWindow() const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TChartChildWindow*>(w); chart && !chart->IsClosed()) return chart;
        return nullptr;
    }
    static bool Connected() { return GlobalIBConnection() && GlobalIBConnection()->IsConnected(); }

    TTwsScriptServer server_;
    std::unique_ptr<TQuovaneMainForm> main_;
    double now_ = 0;

private:
    TLiveChartFactory* previous_factory_ = nullptr;
    IIBConnection* previous_broker_ = nullptr;
};

TEST_F(TwsSocketRoad, ChartFromTheWorkstationOutlivesTheConnectionAndTheFeedReconnects) {
    // Twenty five-minute bars of ES from 13:00.
    std::vector<TScriptBar> history;
    float price = 4700;
    for (int i = 0; i < 20; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "20240105  %02d:%02d:00", 13 + i * 5 / 60, i * 5 % 60);
        history.push_back({date, price, price + 2, price - 1.5, price + 1, 100 + i});
        price += i % 3 == 0 ? -2.0f : 1.5f;
    }
    server_.SetHistory(history);
    WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
    WriteIniInteger("QV.INI", "IB", "Port", server_.Port());

    // Start-up asks to connect; Yes.
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    main_ = std::make_unique<TQuovaneMainForm>();
    InstallLiveMainServices(*main_);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    ASSERT_TRUE(WaitUntil([] { return Connected(); }));
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)");
    EXPECT_EQ(server_.WaitForRequest(kTwsStartApi), (std::vector<std::string>{"71", "2", "1", ""}));
    now_ = At(2024, 1, 5, 14, 42);
    GlobalIBConnection()->SetClock([this] { return now_; });

    // "New live chart": ES in five-minute bars over one day, a stock.
    bool seen = false;
    WhenModalShown([&seen](QWidget* w) {
        auto* form = qobject_cast<TIBcontractForm*>(w);
        if (!form) {
            if (w) w->close();
            return;
        }
        seen = true;
        QTest::keyClicks(form->SymbolCombo->lineEdit(), "ES");
        form->BarIntervalCombo->setCurrentIndex(form->BarIntervalCombo->findText("5 mins"));
        form->TimePeriodCombo->setCurrentIndex(form->TimePeriodCombo->findText("1 day"));
        form->SecurityPages->setCurrentIndex(TIBcontractForm::kStock);
        form->OkButton->click();
    });
    main_->findChild<QToolButton*>("NewLiveChartButton")->click();
    ASSERT_TRUE(seen);
    TChartChildWindow* window = ChartWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> request = server_.WaitForRequest(kTwsReqHistoricalData);
    ASSERT_GT(request.size(), 20u);
    EXPECT_EQ(request[3], "ES");
    EXPECT_EQ(request[16], "5 mins");
    EXPECT_EQ(request[17], "1 D");
    const int id = std::stoi(request[1]);
    TChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);

    // The scripted history fills the window.
    ASSERT_TRUE(WaitUntil([&] { return chart->LastBarIndex() == 20; })) << chart->LastBarIndex();
    EXPECT_NEAR(chart->GetLastBar().Date, At(2024, 1, 5, 14, 35), 1e-7);
    EXPECT_EQ(chart->GetVendor(), "IB");
    ASSERT_TRUE(WaitUntil([&] { return window->findChild<QLabel*>("BarCountLabel")->text() == "20 bars"; }));

    // Ticks: one within the last bar's five minutes, one that opens the next bar.
    ASSERT_FALSE(server_.WaitForRequest(kTwsReqMktData).empty());
    now_ = At(2024, 1, 5, 14, 37);
    ASSERT_TRUE(server_.SendTickPrice(id, 4, 4750));
    ASSERT_TRUE(WaitUntil([&] { return chart->GetLastBar().Close == 4750.0f; }));
    EXPECT_EQ(chart->LastBarIndex(), 20);
    now_ = At(2024, 1, 5, 14, 41);
    ASSERT_TRUE(server_.SendTickPrice(id, 4, 4751.5));
    ASSERT_TRUE(WaitUntil([&] { return chart->LastBarIndex() == 21; }));
    EXPECT_EQ(chart->GetLastBar().Close, 4751.5f);

    // A live alert on the symbol listens through the workstation and fires.
    TAlertList* alerts = ProgramAlertList();
    ASSERT_NE(alerts, nullptr);
    TAlertRequest alert_request;
    alert_request.kind = kAlertLastBar;
    alert_request.symbol = "ES";
    alert_request.interval = "5";
    alert_request.formula = alert_request.user_formula = "CL > 100";
    alert_request.quiet = true;
    TAlert* alert = alerts->AddAlert(alert_request);
    ASSERT_TRUE(alert);
    alert->Live = true;
    alert->RequestData();
    EXPECT_TRUE(alert->IsListening());
    const std::vector<std::string> quotes = server_.WaitForRequest(kTwsReqMktData, 2);
    ASSERT_GT(quotes.size(), 5u);
    EXPECT_EQ(quotes[4], "ES");
    ASSERT_TRUE(server_.SendTickPrice(std::stoi(quotes[2]), 4, 4752));
    ASSERT_TRUE(WaitUntil([&] { return alert->Status == 1; }));
    main_->HandleAppIdle();

    if (const char* dir = std::getenv("QV_TWS_SHOT")) main_->grab().save(QString(dir) + "/tws-live-chart.png");

    // The workstation drops the connection: bars stay, nothing listens.
    server_.DropConnection();
    ASSERT_TRUE(WaitUntil([] { return !Connected(); }));
    EXPECT_EQ(window->GetChart(), chart);
    EXPECT_EQ(chart->LastBarIndex(), 21);
    EXPECT_FALSE(alert->IsListening());
    main_->HandleAppIdle();
    auto* alert_button = main_->findChild<QToolButton*>("AlistListButton");
    ASSERT_NE(alert_button, nullptr);
    EXPECT_EQ(alert_button->text(), "A?");

    // Opening the alert list requests again: it asks to connect, and the
    // workstation is reached anew.
    prompt.Answer(kMrYes);
    alert->Rearm();
    main_->CommandAction(TCommandId::AlertGridAction)->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Connected() && server_.StartedConnections() == 2; }));
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_TRUE(alert->IsListening());
    EXPECT_FALSE(server_.WaitForRequest(kTwsReqMktData, 3).empty());
    main_->HandleAppIdle();
    EXPECT_EQ(alert_button->text(), "A");

    // Closing the chart cancels its requests at the workstation.
    TScriptedPrompt closing;
    closing.Answer(kMrNo);   // the workspace is not saved
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GlobalIBConnection()->FindRequest(id), nullptr);

    // The user closes the program's window, the alert list still open.
    closing.Answer(kMrNo);
    main_->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tws_socket_road_ui_test
