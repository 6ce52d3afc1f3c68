// The broker's whole road over the real socket client and the scripted
// workstation on 127.0.0.1, offscreen: the program connects at start-up to
// the address of QV.INI [IB], the live-data panel's "New live chart" opens
// "IB Contract", a chart window fills from the scripted history and follows
// the scripted ticks, a live alert on the symbol fires; then the workstation
// drops the connection: the chart keeps its bars; the fired alert waits for
// no data, and re-armed it asks to connect again and listens anew; opening
// the Alerts window asks for no fired alert's data.
// Each request goes under an id of its own, with an end time the workstation
// reads; messages the program does not use leave the connection running; a
// history gives the same bars in every date form a workstation writes; a
// currency's chart asks for midpoints and shows no volume.
#include "chart/indicator_template.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/tests/scoped_time_zone.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alerts.h"
#include "live/ib_connection.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/tws_script_server.h"
#include "live/tws_socket_client.h"
#include "live/tws_wire.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/alert_service.h"
#include "live/ui/ib_contract_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ib_contract_steps.h"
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

#include <algorithm>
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
    TChartChildWindow* ChartWindow() const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TChartChildWindow*>(w); chart && !chart->IsClosed()) return chart;
        return nullptr;
    }
    static bool Connected() { return GlobalIBConnection() && GlobalIBConnection()->IsConnected(); }

    // Twenty five-minute bars from 13:00, dated by `date` of (hour, minute).
    static std::vector<TScriptBar> History(const std::function<std::string(int, int)>& date) {
        std::vector<TScriptBar> history;
        float price = 4700;
        for (int i = 0; i < 20; ++i) {
            history.push_back({date(13 + i * 5 / 60, i * 5 % 60), price, price + 2, price - 1.5, price + 1, 100 + i});
            price += i % 3 == 0 ? -2.0f : 1.5f;
        }
        return history;
    }
    static std::string TwoBlanks(int hour, int minute) {
        char date[32];
        std::snprintf(date, sizeof date, "20240105  %02d:%02d:00", hour, minute);
        return date;
    }

    // The program starts with the workstation's address in QV.INI [IB],
    // asks to connect, is answered Yes and connects.
    void StartConnected(TScriptedPrompt& prompt) {
        WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
        WriteIniInteger("QV.INI", "IB", "Port", server_.Port());
        prompt.Answer(kMrYes);
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        ASSERT_TRUE(WaitFor([] { return Connected(); }));
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)");
        EXPECT_EQ(server_.WaitForRequest(kTwsStartApi), (std::vector<std::string>{"71", "2", "1", ""}));
        now_ = At(2024, 1, 5, 14, 42);
        GlobalIBConnection()->SetClock([this] { return now_; });
    }

    // "New live chart" on the live-data panel, `symbol` in five-minute bars
    // over one day on the security page `page`; the new chart window.
    TChartChildWindow* OpenChart(const char* symbol, int page) {
        std::vector<TChartChildWindow*> before;
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TChartChildWindow*>(w)) before.push_back(chart);
        bool seen = false;
        FillIbContractWhenShown(seen, {std::string(symbol), "5 mins", "1 day", page});
        main_->findChild<QToolButton*>("NewLiveChartButton")->click();
        EXPECT_TRUE(seen);
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* chart = qobject_cast<TChartChildWindow*>(w);
                chart && !chart->IsClosed() && std::find(before.begin(), before.end(), chart) == before.end())
                return chart;
        return nullptr;
    }

    // The history the n-th chart asked for, its real-time bars and its
    // market data, as the workstation received them.
    struct TChartRequests {
        std::vector<std::string> history, real_time, market;
    };
    TChartRequests RequestsOfChart(int n) const {
        return {server_.WaitForRequest(kTwsReqHistoricalData, n), server_.WaitForRequest(kTwsReqRealTimeBars, n),
                server_.WaitForRequest(kTwsReqMktData, n)};
    }

    // Whether the workstation has received a message of these fields.
    bool Received(const std::vector<std::string>& fields) const {
        return WaitFor([&] {
            const auto all = server_.Requests();
            return std::find(all.begin(), all.end(), fields) != all.end();
        });
    }

    // New York: the program's local time in these tests.
    const TScopedTimeZone zone_{"America/New_York"};
    TTwsScriptServer server_;
    std::unique_ptr<TQuovaneMainForm> main_;
    double now_ = 0;

private:
    TLiveChartFactory* previous_factory_ = nullptr;
    IIBConnection* previous_broker_ = nullptr;
};

TEST_F(TwsSocketRoad, ChartFromTheWorkstationOutlivesTheConnectionAndTheFeedReconnects) {
    server_.SetHistory(History(TwoBlanks));
    TScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(StartConnected(prompt));

    // "New live chart": ES in five-minute bars over one day, a stock.
    TChartChildWindow* window = OpenChart("ES", TIBcontractForm::kStock);
    ASSERT_NE(window, nullptr);
    const TChartRequests placed = RequestsOfChart(1);
    const std::vector<std::string>& request = placed.history;
    ASSERT_GT(request.size(), 20u);
    EXPECT_EQ(request[3], "ES");
    EXPECT_EQ(request[16], "5 mins");
    EXPECT_EQ(request[17], "1 D");
    // The end time in UTC, two-digit hour: 14:42 in New York.
    EXPECT_EQ(request[15], "20240105-19:42:00");
    const int id = std::stoi(request[1]);
    // Real-time bars of the trades and market data, each under its own id.
    ASSERT_GT(placed.real_time.size(), 16u);
    ASSERT_GT(placed.market.size(), 4u);
    EXPECT_EQ(placed.real_time[16], "TRADES");
    const int real_time_id = std::stoi(placed.real_time[2]), market_id = std::stoi(placed.market[2]);
    EXPECT_NE(real_time_id, id);
    EXPECT_NE(market_id, id);
    EXPECT_NE(market_id, real_time_id);
    TChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);

    // The scripted history fills the window.
    ASSERT_TRUE(WaitFor([&] { return chart->LastBarIndex() == 20; })) << chart->LastBarIndex();
    EXPECT_NEAR(chart->GetLastBar().Date, At(2024, 1, 5, 14, 35), 1e-7);
    EXPECT_EQ(chart->GetVendor(), "IB");
    ASSERT_TRUE(WaitFor([&] { return window->findChild<QLabel*>("BarCountLabel")->text() == "20 bars"; }));

    // Ticks: one within the last bar's five minutes, one that opens the next bar.
    now_ = At(2024, 1, 5, 14, 37);
    ASSERT_TRUE(server_.SendTickPrice(market_id, 4, 4750));
    ASSERT_TRUE(WaitFor([&] { return chart->GetLastBar().Close == 4750.0f; }));
    EXPECT_EQ(chart->LastBarIndex(), 20);

    // Messages the program does not use (an option computation, a re-routed
    // market data request, an id it has never heard of) and a price that is
    // no number leave the connection and the chart's updates running.
    ASSERT_TRUE(server_.SendMessage({"21", "6", std::to_string(market_id), "13", "0", "0.25", "0.5", "1.2", "0.1",
                                     "0.01", "0.2", "0.3", "100"}));
    ASSERT_TRUE(server_.SendMessage({"91", std::to_string(market_id), "5", "ISLAND"}));
    ASSERT_TRUE(server_.SendMessage({"999", "1", "anything"}));
    ASSERT_TRUE(server_.SendMessage({"1", "6", std::to_string(market_id), "4", "Infinity", "1520.0", "0"}));
    ASSERT_TRUE(server_.SendMessage({"2", "6", std::to_string(market_id), "8", "1520.0"}));
    ASSERT_TRUE(server_.SendTickPrice(market_id, 4, 4749.25));
    ASSERT_TRUE(WaitFor([&] { return chart->GetLastBar().Close == 4749.25f; }));
    EXPECT_TRUE(Connected());
    EXPECT_EQ(chart->GetLastBar().High, 4750.0f) << "the price that is no number reached no bar";
    EXPECT_EQ(chart->LastBarIndex(), 20);

    now_ = At(2024, 1, 5, 14, 41);
    ASSERT_TRUE(server_.SendTickPrice(market_id, 4, 4751.5));
    ASSERT_TRUE(WaitFor([&] { return chart->LastBarIndex() == 21; }));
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
    ASSERT_TRUE(WaitFor([&] { return alert->Status == 1; }));
    main_->HandleAppIdle();

    if (const char* dir = std::getenv("QV_TWS_SHOT")) main_->grab().save(QString(dir) + "/tws-live-chart.png");

    // The workstation drops the connection: bars stay. The fired alert
    // waits for no data: the Alerts command reads "A", not "A?".
    server_.DropConnection();
    ASSERT_TRUE(WaitFor([] { return !Connected(); }));
    EXPECT_EQ(window->GetChart(), chart);
    EXPECT_EQ(chart->LastBarIndex(), 21);
    EXPECT_TRUE(alert->IsListening());
    main_->HandleAppIdle();
    auto* alert_button = main_->findChild<QToolButton*>("AlistListButton");
    ASSERT_NE(alert_button, nullptr);
    EXPECT_EQ(alert_button->text(), "A");

    // Re-armed, it asks for its data again: it asks to connect, and the
    // workstation is reached anew; opening the alert list asks nothing more.
    prompt.Answer(kMrYes);
    alert->Rearm();
    main_->CommandAction(TCommandId::AlertGridAction)->trigger();
    ASSERT_TRUE(WaitFor([&] { return Connected() && server_.StartedConnections() == 2; }));
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_TRUE(alert->IsListening());
    EXPECT_FALSE(server_.WaitForRequest(kTwsReqMktData, 3).empty());
    main_->HandleAppIdle();
    EXPECT_EQ(alert_button->text(), "A");

    // Closing the chart cancels its requests at the workstation, each under
    // its own id.
    TScriptedPrompt closing;
    closing.Answer(kMrNo);   // the workspace is not saved
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GlobalIBConnection()->FindRequest(id), nullptr);
    EXPECT_TRUE(Received({"25", "1", std::to_string(id)}));
    EXPECT_TRUE(Received({"51", "1", std::to_string(real_time_id)}));
    EXPECT_TRUE(Received({"2", "2", std::to_string(market_id)}));

    // The user closes the program's window, the alert list still open.
    closing.Answer(kMrNo);
    main_->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An alert that fired waits for no data. Opening the Alerts window, and
// opening it again, asks the workstation for the market data of no fired
// alert's symbol, and asks the user nothing; the armed alerts listen on; the
// fired one, re-armed, asks for its symbol once more.
TEST_F(TwsSocketRoad, TheAlertsWindowAsksForNoFiredAlertsData) {
    TScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(StartConnected(prompt));
    TAlertList* alerts = ProgramAlertList();
    ASSERT_NE(alerts, nullptr);
    int asked = 0;
    // A live alert on `symbol` that asks the workstation for its market data
    // under the request id `id`.
    const auto live_alert = [&](const char* symbol, const char* formula, TAlert*& alert, int& id) {
        TAlertRequest r;
        r.kind = kAlertLastBar;
        r.symbol = symbol;
        r.interval = "5";
        r.formula = r.user_formula = formula;
        r.quiet = true;
        alert = alerts->AddAlert(r);
        ASSERT_TRUE(alert);
        alert->Live = true;
        alert->RequestData();
        const std::vector<std::string> request = server_.WaitForRequest(kTwsReqMktData, ++asked);
        ASSERT_GT(request.size(), 5u);
        EXPECT_EQ(request[4], symbol);
        id = std::stoi(request[2]);
    };
    const auto market_data_symbols = [&] {
        std::vector<std::string> symbols;
        for (const std::vector<std::string>& r : server_.Requests())
            if (r.size() > 4 && r[0] == std::to_string(kTwsReqMktData)) symbols.push_back(r[4]);
        return symbols;
    };
    const auto alerts_window = [&]() -> TAlertGridForm* {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (auto* grid = qobject_cast<TAlertGridForm*>(w); grid && !grid->IsClosed() && grid->isVisible())
                return grid;
        return nullptr;
    };

    TAlert* es = nullptr;
    TAlert* nq = nullptr;
    int es_id = 0, id = 0;
    ASSERT_NO_FATAL_FAILURE(live_alert("ES", "CL > 100", es, es_id));
    ASSERT_NO_FATAL_FAILURE(live_alert("NQ", "CL > 1000000", nq, id));
    ASSERT_TRUE(server_.SendTickPrice(es_id, 4, 4752));
    ASSERT_TRUE(WaitFor([&] { return es->Status == 1; }));
    EXPECT_TRUE(es->IsListening()) << "a fired alert waits for no data";
    EXPECT_TRUE(WaitFor([&] { return nq->IsListening(); }));

    // The "A" button opens the window, closes it, opens it again.
    auto* button = main_->findChild<QToolButton*>("AlistListButton");
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return alerts_window() != nullptr; }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return alerts_window() == nullptr; }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return alerts_window() != nullptr; }));
    // A request made now comes after any the openings made.
    TAlert* ym = nullptr;
    ASSERT_NO_FATAL_FAILURE(live_alert("YM", "CL > 1000000", ym, id));
    EXPECT_EQ(market_data_symbols(), (std::vector<std::string>{"ES", "NQ", "YM"}));
    EXPECT_EQ(prompt.questions.size(), 1u) << "only the start's question";
    EXPECT_EQ(es->Status, 1);
    main_->HandleAppIdle();
    EXPECT_EQ(button->text(), "A");

    // Re-armed, the fired alert asks for its data again.
    es->Rearm();
    const std::vector<std::string> again = server_.WaitForRequest(kTwsReqMktData, ++asked);
    ASSERT_GT(again.size(), 5u);
    EXPECT_EQ(again[4], "ES");
    EXPECT_TRUE(WaitFor([&] { return es->IsListening(); }));

    TScriptedPrompt closing;
    closing.Answer(kMrNo);   // the workspace is not saved
    main_->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same history in every date form a workstation writes gives the same
// bars, each chart's history ending once; a decimal volume is read; a
// currency's chart asks for midpoints and shows no volume of -1.
TEST_F(TwsSocketRoad, EveryHistoryDateFormGivesTheSameBarsAndACurrencyHasNoVolume) {
    TScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(StartConnected(prompt));
    const std::function<std::string(int, int)> forms[] = {
        TwoBlanks,
        [](int hour, int minute) {   // the zone's name after one blank
            char date[48];
            std::snprintf(date, sizeof date, "20240105 %02d:%02d:00 US/Eastern", hour, minute);
            return std::string(date);
        },
        [](int hour, int minute) {   // another zone: London is five hours on
            char date[48];
            std::snprintf(date, sizeof date, "20240105 %02d:%02d:00 Europe/London", hour + 5, minute);
            return std::string(date);
        },
        [](int hour, int minute) {   // seconds since 1970 (date format 2)
            const long long start = 1704412800;   // 5 January 2024, 00:00 UTC
            return std::to_string(start + (hour + 5) * 3600 + minute * 60);
        },
    };
    std::vector<TBar> first;
    int n = 0;
    for (const auto& form : forms) {
        ++n;
        SCOPED_TRACE(form(13, 0));
        std::vector<TScriptBar> history = History(form);
        history[3].volume_text = "1520.0";
        server_.SetHistory(history);
        TChartChildWindow* window = OpenChart("ES", TIBcontractForm::kStock);
        ASSERT_NE(window, nullptr);
        TChart* chart = window->GetChart();
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(WaitFor([&] { return chart->LastBarIndex() == 20; })) << chart->LastBarIndex();
        ASSERT_TRUE(WaitFor([&] { return window->findChild<QLabel*>("BarCountLabel")->text() == "20 bars"; }));
        const TRequest* request = GlobalIBConnection()->FindRequest(std::stoi(RequestsOfChart(n).history[1]));
        ASSERT_NE(request, nullptr);
        EXPECT_TRUE(request->history_ended);
        std::vector<TBar> bars;
        for (int i = 1; i <= chart->LastBarIndex(); ++i) bars.push_back(chart->GetBar(i));
        EXPECT_NEAR(bars.front().Date, At(2024, 1, 5, 13, 0), 1e-7);
        EXPECT_NEAR(bars.back().Date, At(2024, 1, 5, 14, 35), 1e-7);
        EXPECT_EQ(bars[3].Volume, 1520.0f);
        if (first.empty()) first = bars;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(bars[i].Date, first[i].Date, 1e-7);
            EXPECT_EQ(bars[i].Open, first[i].Open);
            EXPECT_EQ(bars[i].Close, first[i].Close);
            EXPECT_EQ(bars[i].Volume, first[i].Volume);
        }
    }

    // A currency: midpoints, whose volume the workstation gives as -1.
    std::vector<TScriptBar> midpoints = History(TwoBlanks);
    for (TScriptBar& bar : midpoints) {
        bar.open /= 4000, bar.high /= 4000, bar.low /= 4000, bar.close /= 4000;
        bar.volume = -1;
    }
    server_.SetHistory(midpoints);
    TChartChildWindow* window = OpenChart("EUR", TIBcontractForm::kCash);
    ASSERT_NE(window, nullptr);
    const TChartRequests placed = RequestsOfChart(n + 1);
    ASSERT_GT(placed.real_time.size(), 16u);
    EXPECT_EQ(placed.real_time[4], "EUR");
    EXPECT_EQ(placed.real_time[5], "CASH");
    EXPECT_EQ(placed.real_time[16], "MIDPOINT");
    TChart* chart = window->GetChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(WaitFor([&] { return chart->LastBarIndex() == 20; })) << chart->LastBarIndex();
    for (int i = 1; i <= chart->LastBarIndex(); ++i) EXPECT_EQ(chart->GetBar(i).Volume, 0.0f) << i;

    if (const char* dir = std::getenv("QV_TWS_SHOT")) main_->grab().save(QString(dir) + "/tws-date-forms.png");

    TScriptedPrompt closing;
    closing.Answer(kMrNo);
    main_->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tws_socket_road_ui_test
