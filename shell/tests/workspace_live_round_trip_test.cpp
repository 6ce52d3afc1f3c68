// One workspace of two file charts and a broker chart, built in the running
// program over the real socket client and the scripted workstation: one file
// chart minimized, the other maximized, day levels on.
// Saved, closed and opened again from the Workspaces menu with the
// workstation running, it comes back as it was, the broker chart asking the
// workstation for the same history, and the file written after the reopen
// holds every element of the one before. Then the program starts with the
// workstation gone: the file charts open, the broker chart is said once by
// name, and the next save still writes its element exactly as read.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/recording_log.h"
#include "core/tests/scoped_time_zone.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/file_list_boxes.h"
#include "live/ib_connection.h"
#include "live/live_data_services.h"
#include "live/live_feeds.h"
#include "live/tws_script_server.h"
#include "live/tws_socket_client.h"
#include "live/tws_wire.h"
#include "live/ui/alert_service.h"
#include "live/ui/ib_contract_form.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ib_contract_steps.h"
#include "shell/tests/workspace_menu_steps.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace workspace_live_round_trip_test {

namespace fs = std::filesystem;

std::string Raw(const pugi::xml_node& n) {
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

// The workspace file's window elements, each as its raw text, after the
// "Workspace" element's own attributes. The bars a pane shows (and the scale
// they span while it is not frozen) follow the width the pane has when it
// first paints, which is not the file's: they are left out.
std::vector<std::string> Elements(const fs::path& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return {"unreadable"};
    const pugi::xml_node ws = doc.child("QV6").child("Workspace");
    for (pugi::xpath_node x : ws.select_nodes("chart/chartbox")) {
        pugi::xml_node box = x.node();
        for (const char* name : {"firstVisibleBar", "lastVisibleBar"}) box.remove_attribute(name);
        if (!box.attribute("freezeScale").as_bool())
            for (const char* name : {"freezeScaleMin", "freezeScaleMax"}) box.remove_attribute(name);
    }
    std::vector<std::string> out;
    std::string header;
    for (pugi::xml_attribute a : ws.attributes()) header += std::string(a.name()) + "=" + a.value() + " ";
    out.push_back(header);
    for (pugi::xml_node n : ws.children())
        if (n.type() == pugi::node_element) out.push_back(Raw(n));
    return out;
}

// The "Workspace" element's selectedIndex as the file has it.
std::string SelectedIndex(const fs::path& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return "unreadable";
    return doc.child("QV6").child("Workspace").attribute("selectedIndex").value();
}

class WorkspaceLiveRoundTrip : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterToolsWindows();
        previous_factory_ = LiveChartFactory();
        previous_broker_ = IBConnection();
        FreeIBConnection();
        SetTwsClientMaker(nullptr);   // the program's own socket client
        // Ten five-minute bars on 4 January, ten on the 5th: a previous day.
        for (int i = 0; i < 20; ++i) {
            char date[32];
            const int day = i < 10 ? 4 : 5, minute = (i % 10) * 5;
            std::snprintf(date, sizeof date, "202401%02d  %02d:%02d:00", day, 10 + minute / 60, minute % 60);
            const double price = 4700 + (i % 7) * 1.5 - (i % 3);
            history_.push_back({date, price, price + 2, price - 1.5, price + 1, 100 + i});
        }
        server_ = std::make_unique<TTwsScriptServer>();
        server_->SetHistory(history_);
        path_ = fs::path(GetGroupsFolder()) / "Live" / "three.qvw";
        fs::create_directories(path_.parent_path());
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        StopAlertService();
        main_.reset();
        FreeIBConnection();
        server_.reset();
        SetTwsMainThreadPoster(nullptr);
        SetIBConnection(previous_broker_);
        SetLiveChartFactory(previous_factory_);
        LiveDataServices() = {};
        MainFormServices() = {};
        if (studies_) {
            ClearTimeStudyAnalysisMakers();
            SetHistogramAnalysisMaker(nullptr);
            ClearIndicatorOptionForms();
            for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
            ChartBoxSwingsKinds() = {};
        }
        TDemoChartFixture::TearDown();
    }
    // The studies' panes and option forms and the swings (a time band
    // stands on them), as the program registers them.
    void UseStudies() {
        studies_ = true;
        ClearTimeStudyAnalysisMakers();
        RegisterStudies();
        RegisterSwings();
    }
    static bool Connected() { return GlobalIBConnection() && GlobalIBConnection()->IsConnected(); }

    // The program starts with the broker as its live feed at `port`, the
    // connect question answered Yes, and opens the last workspace when asked.
    void Start(TScriptedPrompt& prompt, int port, bool open_last) {
        WriteMainIniInteger("Livedata", "DataFeed", kDataFeedIB);
        WriteIniInteger("QV.INI", "IB", "Port", port);
        WriteMainIniBool("Open", "OpenLast", open_last);
        prompt.Answer(kMrYes);
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->resize(1200, 800);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        ASSERT_TRUE(WaitFor([&] { return !prompt.questions.empty(); }));
        EXPECT_EQ(prompt.questions[0].text, "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)");
    }

    // The program ends and starts again with the workstation at `port`
    // (a new one when `workstation`), opening the last workspace.
    void Restart(TScriptedPrompt& prompt, bool workstation) {
        MenuAction(*main_, "&Close Workspace")->trigger();
        QApplication::processEvents();
        main_->close();
        main_.reset();
        StopAlertService();
        FreeIBConnection();
        server_.reset();
        if (workstation) {
            server_ = std::make_unique<TTwsScriptServer>();
            server_->SetHistory(history_);
        }
        ASSERT_NO_FATAL_FAILURE(Start(prompt, workstation ? server_->Port() : ClosedTcpPort(), true));
    }
    void Click(TCommandId id) {
        auto* button = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(button);
        button->click();
    }
    // The broker chart's window, its history in.
    TChartChildWindow* BrokerChartWithHistory() {
        TChartChildWindow* es = Window("ES");
        const bool in = es && WaitFor([&] {
            return es->GetChart() && es->GetChart()->LastBarIndex() == 20 && !es->ChartBox()->AwaitsHistory();
        });
        return in ? es : nullptr;
    }

    // "New live chart" on the live-data panel: ES in five-minute bars over two days.
    TChartChildWindow* OpenBrokerChart() {
        const auto before = main_->ScreenManager()->WindowsInTabOrder();
        bool seen = false;
        FillIbContractWhenShown(seen, {"ES", "5 mins", "2 days", TIBcontractForm::kStock});
        main_->findChild<QToolButton*>("NewLiveChartButton")->click();
        EXPECT_TRUE(seen);
        for (TQVMDIBaseForm* w : main_->ScreenManager()->WindowsInTabOrder())
            if (std::find(before.begin(), before.end(), w) == before.end()) return qobject_cast<TChartChildWindow*>(w);
        return nullptr;
    }

    // The program started with the workstation, its clock at 11:00 on 5
    // January, and ES opened from it with its history in.
    void StartWithBrokerChart(TScriptedPrompt& prompt, TChartChildWindow*& es) {
        ASSERT_NO_FATAL_FAILURE(Start(prompt, server_->Port(), false));
        ASSERT_TRUE(WaitFor([] { return Connected(); }));
        GlobalIBConnection()->SetClock([] { return fixtures::At(2024, 1, 5, 11, 0); });
        es = OpenBrokerChart();
        ASSERT_NE(es, nullptr);
        ASSERT_TRUE(WaitFor([&] { return es->GetChart() && es->GetChart()->LastBarIndex() == 20; }));
    }

    // "Open Workspace..." from the Workspaces menu, the file picked in the dialog.
    void OpenThroughTheMenu() { OpenWorkspaceThroughTheMenu(*main_, path_); }

    // The window of the tab whose caption starts with `title`.
    TChartChildWindow* Window(const std::string& title) const {
        for (TQVMDIBaseForm* w : main_->ScreenManager()->WindowsInTabOrder())
            if (w->windowTitle().toStdString().rfind(title, 0) == 0) return qobject_cast<TChartChildWindow*>(w);
        return nullptr;
    }
    static bool HasLines(TChartChildWindow* w, const char* element) {
        for (const auto& line : w->ChartBox()->Lines().Items())
            if (std::string(line->ElementName()) == element) return true;
        return false;
    }
    // The minimized, maximized and selected windows as the program shows them.
    void ExpectPlacement() const {
        TChartChildWindow* gamma = Window("Gamma");
        TChartChildWindow* beta = Window("Beta");
        ASSERT_TRUE(gamma && beta);
        EXPECT_TRUE(gamma->isMinimized());
        ASSERT_TRUE(main_->ScreenManager()->CurrentTabWindow());
        EXPECT_EQ(main_->ScreenManager()->CurrentTabWindow()->windowTitle(), selected_) << "the selected tab";
        EXPECT_TRUE(beta->isMaximized());
        const QSize area = main_->MdiArea()->viewport()->size();
        EXPECT_LE(beta->width(), area.width());
        EXPECT_LE(beta->height(), area.height());
        EXPECT_LT(gamma->height(), 100) << "an icon";
    }

    const TScopedTimeZone zone_{"America/New_York"};
    std::vector<TScriptBar> history_;   // ten five-minute bars on 4 January, ten on the 5th
    std::unique_ptr<TTwsScriptServer> server_;
    std::unique_ptr<TQuovaneMainForm> main_;
    fs::path path_;
    QString selected_;   // the selected tab's caption when saved
    bool studies_ = false;

private:
    TLiveChartFactory* previous_factory_ = nullptr;
    IIBConnection* previous_broker_ = nullptr;
};

TEST_F(WorkspaceLiveRoundTrip, BrokerAndFileChartsComeBackWholeAndABrokerAwayKeepsItsElement) {
    TScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start(prompt, server_->Port(), false));
    ASSERT_TRUE(WaitFor([] { return Connected(); }));
    GlobalIBConnection()->SetClock([] { return fixtures::At(2024, 1, 5, 11, 0); });

    // Beta and Gamma from the data folder, then ES from the workstation.
    TChartChildWindow* beta = OpenChartWithTab(*main_, 3);
    TChartChildWindow* gamma = OpenChartWithTab(*main_, 1);
    ASSERT_TRUE(beta && gamma);
    TChartChildWindow* es = OpenBrokerChart();
    ASSERT_NE(es, nullptr);
    ASSERT_TRUE(WaitFor([&] { return es->GetChart() && es->GetChart()->LastBarIndex() == 20; }));
    const std::vector<std::string> asked = server_->WaitForRequest(kTwsReqHistoricalData, 1);
    ASSERT_GT(asked.size(), 17u);

    // Day levels on the broker chart (both kinds) and on Beta (its pivots).
    main_->MdiArea()->setActiveSubWindow(es);
    main_->UpdateCommandStates();
    Click(TCommandId::PreviousDayProjectionButton);
    Click(TCommandId::DailyPivotLevelsButton);
    ASSERT_TRUE(HasLines(es, "ldProjPrice"));
    ASSERT_TRUE(HasLines(es, "pdl"));
    main_->MdiArea()->setActiveSubWindow(beta);
    main_->UpdateCommandStates();
    // The button shows the last chart's switch: pressed until Beta has its own pivots.
    for (int i = 0; i < 2 && !HasLines(beta, "pdl"); ++i) Click(TCommandId::DailyPivotLevelsButton);
    ASSERT_TRUE(HasLines(beta, "pdl"));

    // Gamma in a size of its own and minimized, Beta maximized.
    gamma->showNormal();
    gamma->setGeometry(40, 30, 450, 280);
    gamma->showMinimized();
    beta->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(gamma->isMinimized());
    ASSERT_TRUE(beta->isMaximized());
    selected_ = main_->ScreenManager()->CurrentTabWindow()->windowTitle();

    main_->ScreenManager()->SetWorkspaceFile(path_.string());
    MenuAction(*main_, "&Save Workspace")->trigger();
    const std::vector<std::string> saved = Elements(path_);
    ASSERT_EQ(saved.size(), 4u);
    pugi::xml_document first;
    ASSERT_TRUE(first.load_file(path_.c_str()));
    const pugi::xml_node ws = first.child("QV6").child("Workspace");
    // The icon keeps its window's normal size; the broker chart says its feed and letter.
    pugi::xml_node gamma_element;
    for (pugi::xml_node c : ws.children("chart"))
        if (std::string(c.child("chartbox").attribute("name").value()) == "Gamma") gamma_element = c;
    EXPECT_STREQ(gamma_element.attribute("windowStatus").value(), "1");
    EXPECT_STREQ(gamma_element.attribute("width").value(), "450");
    EXPECT_STREQ(gamma_element.attribute("height").value(), "280");
    pugi::xml_node es_box;
    for (pugi::xml_node c : ws.children("chart"))
        if (c.child("chartbox").attribute("live").as_int() == 1) es_box = c.child("chartbox");
    EXPECT_STREQ(es_box.attribute("dataFeed").value(), "3");
    EXPECT_STREQ(es_box.attribute("chartType").value(), "I");
    EXPECT_STREQ(es_box.attribute("interval").value(), "5 mins");

    // Closed and opened again from the menu, the workstation running.
    MenuAction(*main_, "&Close Workspace")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main_->ScreenManager()->WindowsInTabOrder().empty());
    prompt.questions.clear();
    OpenThroughTheMenu();
    ASSERT_EQ(main_->ScreenManager()->WindowsInTabOrder().size(), 3u);
    EXPECT_TRUE(prompt.questions.empty()) << prompt.questions[0].text;
    TChartChildWindow* es_again = BrokerChartWithHistory();
    ASSERT_NE(es_again, nullptr);
    const std::vector<std::string> asked_again = server_->WaitForRequest(kTwsReqHistoricalData, 2);
    ASSERT_EQ(asked_again.size(), asked.size());
    for (size_t i = 2; i < asked.size(); ++i) {
        if (i == 15) continue;   // the end time
        EXPECT_EQ(asked_again[i], asked[i]) << "history request field " << i;
    }
    EXPECT_EQ(es_again->GetChart()->GetVendor(), "IB");
    EXPECT_TRUE(HasLines(es_again, "pdl"));
    ExpectPlacement();
    MenuAction(*main_, "&Save Workspace")->trigger();
    const std::vector<std::string> reopened = Elements(path_);
    ASSERT_EQ(reopened.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(reopened[i], saved[i]) << "element " << i;

    // The program starts again with the workstation gone and opens the last workspace.
    TRecordingLog log;
    TScriptedPrompt away;
    ASSERT_NO_FATAL_FAILURE(Restart(away, false));
    ASSERT_TRUE(WaitFor([&] { return main_->ScreenManager()->WindowsInTabOrder().size() == 2u; }));
    EXPECT_FALSE(Connected());
    EXPECT_EQ(Window("ES"), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectPlacement());
    int said = 0;
    for (const auto& [level, text] : log.lines)
        if (level == kLogError && text.find("ES") != std::string::npos) {
            ++said;
            // The reason the workstation gave: nobody answers at its port.
            EXPECT_EQ(text.rfind("Unable to open chart: ES: ", 0), 0u)
                << text << "\n" << [&] {
                       std::string all;
                       for (const auto& [l, t] : log.lines) all += std::to_string(l) + " " + t + "\n";
                       return all;
                   }();
        }
    EXPECT_EQ(said, 1) << "the chart that did not open is said once";
    MenuAction(*main_, "&Save Workspace")->trigger();
    const std::vector<std::string> away_saved = Elements(path_);
    ASSERT_EQ(away_saved.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(away_saved[i], saved[i]) << "element " << i;
}

// A broker chart reopened from a workspace shows what a chart opened in the
// session shows once its history is in: its time-study tabs named without
// a click, and its previous day's lines moving on when a new day begins.
TEST_F(WorkspaceLiveRoundTrip, AReopenedBrokerChartNamesItsTabsAndItsDayLevelsFollowANewDay) {
    UseStudies();
    TScriptedPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start(prompt, server_->Port(), false));
    ASSERT_TRUE(WaitFor([] { return Connected(); }));
    double now = fixtures::At(2024, 1, 5, 11, 0);
    GlobalIBConnection()->SetClock([&now] { return now; });
    TChartChildWindow* es = OpenBrokerChart();
    ASSERT_NE(es, nullptr);
    ASSERT_TRUE(WaitFor([&] { return es->GetChart() && es->GetChart()->LastBarIndex() == 20; }));
    main_->MdiArea()->setActiveSubWindow(es);
    main_->UpdateCommandStates();
    Click(TCommandId::PreviousDayProjectionButton);
    ASSERT_TRUE(HasLines(es, "ldProjPrice"));
    ASSERT_NO_FATAL_FAILURE(AddRsiPane(*es, 1));
    ASSERT_NO_FATAL_FAILURE(AddRsiPane(*es, 2));
    auto* tabs = es->findChild<QTabBar*>("IndicatorTabControl");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    const QString named = tabs->tabText(0);
    ASSERT_NE(named, "No Data");
    main_->ScreenManager()->SetWorkspaceFile(path_.string());
    MenuAction(*main_, "&Save Workspace")->trigger();
    MenuAction(*main_, "&Close Workspace")->trigger();
    QApplication::processEvents();
    // A time band on the first study, as the file holds a band drawn there.
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path_.c_str()));
        pugi::xml_node study = doc.select_node("//chart/timeStudies/*").node();
        ASSERT_TRUE(study);
        pugi::xml_node band = study.prepend_child("timeBand");
        band.append_attribute("timeF") = "45296.4375";       // 5 January 2024, 10:30
        band.append_attribute("prevTimeF") = "45295.43055";  // 4 January, 10:20
        band.append_attribute("isHigh") = "1";
        band.append_attribute("topRight") = "5";
        band.append_attribute("name") = "tb";
        ASSERT_TRUE(doc.save_file(path_.c_str()));
    }
    OpenThroughTheMenu();
    TChartChildWindow* again = BrokerChartWithHistory();
    ASSERT_NE(again, nullptr);
    tabs = again->findChild<QTabBar*>("IndicatorTabControl");
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(WaitFor([&] { return tabs->count() == 2; })) << tabs->count();
    const int shown = tabs->currentIndex();
    EXPECT_TRUE(WaitFor([&] { return tabs->tabText(0) == named && tabs->tabText(1) == named; }))
        << tabs->tabText(0).toStdString() << " / " << tabs->tabText(1).toStdString();
    EXPECT_EQ(tabs->currentIndex(), shown) << "naming the tabs leaves the shown one shown";
    // The band came back with the bars its pane needs: the next save keeps it.
    MenuAction(*main_, "&Save Workspace")->trigger();
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(path_.c_str()));
        EXPECT_STREQ(doc.select_node("//chart/timeStudies/*/timeBand").node().attribute("name").value(), "tb");
    }

    // A tick of 8 January, the next trading day: the previous day is now the 5th.
    const std::vector<std::string> market = server_->WaitForRequest(kTwsReqMktData, 2);
    ASSERT_GT(market.size(), 2u);
    now = fixtures::At(2024, 1, 8, 9, 31);
    ASSERT_TRUE(server_->SendTickPrice(std::stoi(market[2]), 4, 4712.5));
    TChart* chart = again->GetChart();
    ASSERT_TRUE(WaitFor([&] { return chart->LastBarIndex() == 21; })) << chart->LastBarIndex();
    ASSERT_EQ(static_cast<int>(chart->GetLastBar().Date), static_cast<int>(fixtures::Day(2024, 1, 8)));
    const TBar& first = chart->GetBar(11);
    const TBar& last = chart->GetBar(20);
    float high = first.High, low = first.Low;
    for (int i = 11; i <= 20; ++i) {
        high = std::max(high, chart->GetBar(i).High);
        low = std::min(low, chart->GetBar(i).Low);
    }
    std::map<int, float> levels;   // label type -> price
    for (const auto& line : again->ChartBox()->Lines().Items()) {
        if (std::string(line->ElementName()) != "ldProjPrice") continue;
        EXPECT_EQ(static_cast<int>(line->GetDate1()), static_cast<int>(fixtures::Day(2024, 1, 5)));
        levels[line->LabelType] = line->GetPrice1();
    }
    EXPECT_EQ(levels, (std::map<int, float>{{26, high}, {27, low}, {28, first.Open}, {29, last.Close}}));
}

// Holds back a window's taking in of its broker history: the history is in
// and the pane shows what it read with it, the window has not yet derived.
class THeldHistoryEnd : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != kBrokerHistoryEvent) return false;
        held = true;
        return true;
    }
    bool held = false;
};

// A broker chart reopened from a workspace whose history is slow to come:
// what the user changed before the history arrived, or while the window was
// taking it in, is still a change when the chart is closed, asked about and
// written or dropped as answered; the chart left as it was read closes
// unasked once its history is in.
TEST_F(WorkspaceLiveRoundTrip, AChangeMadeBeforeTheHistoryArrivesIsAskedAboutAtClose) {
    TScriptedPrompt prompt;
    TChartChildWindow* es = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithBrokerChart(prompt, es));
    main_->MdiArea()->setActiveSubWindow(es);
    main_->UpdateCommandStates();
    Click(TCommandId::PreviousDayProjectionButton);
    ASSERT_TRUE(HasLines(es, "ldProjPrice"));
    main_->ScreenManager()->SetWorkspaceFile(path_.string());
    MenuAction(*main_, "&Save Workspace")->trigger();
    const std::vector<std::string> saved = Elements(path_);
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_EQ(saved[1].find("watch the gap"), std::string::npos);
    MenuAction(*main_, "&Close Workspace")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(main_->ScreenManager()->WindowsInTabOrder().empty());

    enum TNotes { kNone, kBeforeTheHistory, kAsTheHistoryComesIn };
    struct TCase {
        const char* name;
        bool written_otherwise;   // the file's lines spell their attributes in another order
        TNotes notes;             // when notes are typed
        int answer;               // to the question at close
    };
    const TCase cases[] = {{"left as read", false, kNone, kMrCancel},
                           {"written otherwise, left as read", true, kNone, kMrCancel},
                           {"notes before the history, then No", false, kBeforeTheHistory, kMrNo},
                           {"notes as the history comes in, then No", false, kAsTheHistoryComesIn, kMrNo},
                           {"notes before the history, then Yes", false, kBeforeTheHistory, kMrYes}};
    int opened = 1;   // the history requests so far
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.written_otherwise) {
            // As another writer may order them: the pane writes them back in its own order.
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file(path_.c_str()));
            int moved = 0;
            for (pugi::xpath_node x : doc.select_nodes("//chart/chartbox//ldProjPrice")) {
                pugi::xml_node line = x.node();
                const std::string width = line.attribute("width").value();
                line.remove_attribute("width");
                line.append_attribute("width") = width.c_str();
                ++moved;
            }
            ASSERT_GT(moved, 0);
            ASSERT_TRUE(doc.save_file(path_.c_str()));
        }
        server_->HoldHistory();
        OpenThroughTheMenu();
        QPointer<TChartChildWindow> again = Window("ES");
        ASSERT_TRUE(again);
        ASSERT_FALSE(server_->WaitForRequest(kTwsReqHistoricalData, ++opened).empty());
        ASSERT_TRUE(again->ChartBox()->AwaitsHistory());
        const auto type_notes = [&] {
            main_->MdiArea()->setActiveSubWindow(again);
            main_->UpdateCommandStates();
            WhenModalShown([](QWidget* d) {
                QTest::keyClicks(d->findChild<QPlainTextEdit*>("NotesMemo"), "watch the gap");
                QTest::mouseClick(d->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            });
            QAction* notes = main_->CommandAction(TCommandId::Notes1);
            ASSERT_TRUE(notes && notes->isEnabled());
            notes->trigger();
            ASSERT_EQ(again->Notes(), "watch the gap");
        };
        if (c.notes == kBeforeTheHistory) {
            ASSERT_NO_FATAL_FAILURE(type_notes());
        }
        THeldHistoryEnd end;
        if (c.notes == kAsTheHistoryComesIn) again->installEventFilter(&end);
        ASSERT_TRUE(server_->ReleaseHistory());
        if (c.notes == kAsTheHistoryComesIn) {
            ASSERT_TRUE(WaitFor([&] { return end.held; }));
            ASSERT_FALSE(again->ChartBox()->AwaitsHistory());
            ASSERT_NO_FATAL_FAILURE(type_notes());
            again->removeEventFilter(&end);
            QEvent history_end(kBrokerHistoryEvent);
            QApplication::sendEvent(again, &history_end);
        }
        ASSERT_EQ(BrokerChartWithHistory(), again.data());
        ASSERT_TRUE(HasLines(again, "ldProjPrice"));
        QApplication::processEvents();

        prompt.questions.clear();
        if (c.notes != kNone) prompt.Answer(c.answer);
        again->close();
        if (c.notes == kNone) {
            EXPECT_TRUE(prompt.questions.empty()) << prompt.questions[0].text;
        } else {
            ASSERT_EQ(prompt.questions.size(), 1u);
            EXPECT_EQ(prompt.questions[0].text, "Do you want to save your current workspace first?");
        }
        ASSERT_TRUE(WaitFor([&] { return !again || !again->isVisible(); })) << "the window closed";
        const std::vector<std::string> now = Elements(path_);
        ASSERT_EQ(now.size(), 2u);
        EXPECT_EQ(now[1].find("watch the gap") != std::string::npos, c.answer == kMrYes) << now[1];
        // The next case opens the file as first saved (the last one wrote it).
        main_->ScreenManager()->CloseWorkspace(false);
        QApplication::processEvents();
    }
}

// A save while a chart cannot load keeps the selected window selected: the
// chart's kept element stands before it in the file, and the file names the
// selected window by its own element's place.
TEST_F(WorkspaceLiveRoundTrip, ASaveWhileAChartCannotLoadKeepsTheSelectedWindow) {
    TScriptedPrompt prompt;
    // ES from the workstation first, then Beta and Gamma; Gamma selected.
    TChartChildWindow* es = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithBrokerChart(prompt, es));
    ASSERT_TRUE(OpenChartWithTab(*main_, 3));
    TChartChildWindow* gamma = OpenChartWithTab(*main_, 1);
    ASSERT_TRUE(gamma);
    main_->ScreenManager()->SelectWindowTab(gamma);
    QApplication::processEvents();
    ASSERT_EQ(main_->ScreenManager()->CurrentTabWindow(), gamma);
    main_->ScreenManager()->SetWorkspaceFile(path_.string());
    MenuAction(*main_, "&Save Workspace")->trigger();
    ASSERT_EQ(SelectedIndex(path_), "2");

    // The workstation gone: ES does not open, Gamma is still the one selected.
    TScriptedPrompt away;
    ASSERT_NO_FATAL_FAILURE(Restart(away, false));
    ASSERT_TRUE(WaitFor([&] { return main_->ScreenManager()->WindowsInTabOrder().size() == 2u; }));
    ASSERT_EQ(Window("ES"), nullptr);
    ASSERT_TRUE(main_->ScreenManager()->CurrentTabWindow());
    EXPECT_TRUE(main_->ScreenManager()->CurrentTabWindow()->windowTitle().startsWith("Gamma"));
    MenuAction(*main_, "&Save Workspace")->trigger();
    EXPECT_EQ(SelectedIndex(path_), "2");

    // The workstation back: the whole workspace opens with Gamma selected.
    TScriptedPrompt back;
    ASSERT_NO_FATAL_FAILURE(Restart(back, true));
    ASSERT_TRUE(WaitFor([&] { return main_->ScreenManager()->WindowsInTabOrder().size() == 3u; }));
    ASSERT_NE(BrokerChartWithHistory(), nullptr);
    ASSERT_TRUE(main_->ScreenManager()->CurrentTabWindow());
    EXPECT_TRUE(main_->ScreenManager()->CurrentTabWindow()->windowTitle().startsWith("Gamma"));
    EXPECT_EQ(main_->ScreenManager()->WindowsInTabOrder()[0], Window("ES")) << "the file's order";
}

}  // namespace workspace_live_round_trip_test
