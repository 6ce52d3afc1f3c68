// The swings where other parts of the program meet them, in the real main
// window on the offscreen platform with a chart window and a manual swing
// file loaded from the swings menu, driven as a user would: a pivot edited
// with the mouse is never lost without an answer when the workspace closes,
// another one opens, the workspace flips or the program closes; the status
// panels name the swing files, red while unsaved, with the ratios at the
// marker, and empty without a chart; the printed footer names the file; and
// a day study follows another swing file.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "core/bar_list.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/qv_ini_file.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/text_recorder.h"
#include "shell/base/study_services.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"
#include "studies/study.h"
#include "studies/study_table.h"
#include "studies/ui/opt_form.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/setup_studies_plugin.h"
#include "swings/swings_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/open_swings_form.h"
#include "swings/ui/swings_plugin.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace swings_seams_ui_test {

const char* const kSaveFirst = "Do you want to save your current workspace first?";
const char* const kUnsavedSwings =
    " One or more of the charts in this workspace\n\r"
    "contain swings that have not been saved.\n\r"
    "Do you want to cancel the current save operation\n\r"
    "so you can save the swing file(s)?";

// The bars the zigzag chart turns on, and so the pivots of "Sw1", low first.
const std::vector<int> kTurns = {1, 31, 51, 71, 91, 111, 131, 151, 171};
// The mouse edit adds a high and a low inside the up swing from 131 to 151,
// so that the pivots still alternate and the set can be saved.
constexpr int kEditedBar = 141;
constexpr int kEditedLowBar = 146;

class SwingsAtSeams : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterSwings();
        chart_no_ = AddTurningChart("Zigzag", {{1, 25}, {31, 120}, {51, 100}, {71, 130}, {91, 110}, {111, 140},
                                                {131, 105}, {151, 125}, {171, 95}});
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        OpenChart(chart_no_);
        // "Sw1": the chart's turning points.
        sw1_ = swing_fixtures::StoreSwingFile(*Box()->GetChart(), "Sw1", kTurns);
        ASSERT_GT(sw1_, 0);
        std::filesystem::create_directories(std::filesystem::path(GetGroupsFolder()) / "Seams");
        workspace_ = (std::filesystem::path(GetGroupsFolder()) / "Seams" / "one.qvw").string();
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        TDemoChartFixture::TearDown();
    }
    void OpenChart(int32_t chart_no) {
        ASSERT_TRUE(OpenChartWithTab(*main_, chart_no, true));
        ASSERT_TRUE(Box());
    }
    TQvChartBox* Box() const { return main_->ActiveChartBox(); }
    TChartChildWindow* Window() const {
        return dynamic_cast<TChartChildWindow*>(main_->ScreenManager()->GetActiveChild());
    }
    TScreenManager& Manager() { return *main_->ScreenManager(); }
    QLabel* Panel(const char* name) const { return main_->findChild<TStatusPanel*>()->Label(name); }
    std::string PrimaryPanel() const { return Panel("panSwingFileName")->text().toStdString(); }
    QColor PrimaryColor() const { return TStatusPanel::TextColor(Panel("panSwingFileName")); }
    void Run(TCommandId id) {
        main_->UpdateCommandStates();
        QAction* a = main_->CommandAction(id);
        ASSERT_TRUE(a) << CommandName(id);
        a->trigger();
        QApplication::processEvents();
    }
    // "Load Primary Swing File..." with the file of that name picked in its dialog.
    void LoadPrimary(const QString& name) {
        bool picked = false;
        WhenModalShown([&](QWidget* w) {
            auto* d = qobject_cast<TfrmOpenSwings*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Load Primary Swing File");
            EXPECT_EQ(clipped_texts::Find(d), std::vector<std::string>{}) << "every column whole";
            for (int row = 0; row < d->grdSwings->rowCount(); ++row)
                if (d->grdSwings->item(row, 1)->text() == name) {
                    const QRect cell = d->grdSwings->visualItemRect(d->grdSwings->item(row, 1));
                    QTest::mouseClick(d->grdSwings->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                    picked = true;
                    return;
                }
            d->reject();
        });
        Run(TCommandId::mnuSwingsLoadPriSwings);
        ASSERT_TRUE(picked) << name.toStdString();
    }
    void Key(Qt::Key key) {
        main_->activateWindow();
        Box()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(Box(), key);
        QApplication::processEvents();
    }
    // "Edit Swings With Mouse", a click well above the high of the bar and
    // one well below the low of the next, and the item again.
    void EditPivotWithMouse(int bar) {
        Run(TCommandId::MouseEditSwingsItem);
        ASSERT_EQ(Box()->GetState().ToolMode(), kMouseSwingEdit);
        TChartView& view = Box()->View();
        view.SetRange(1, 180);   // every bar in sight
        Box()->RepaintNow();
        ASSERT_GE(bar, view.FirstVisibleBar);
        ASSERT_LE(bar, view.LastVisibleBar);
        QTest::mouseClick(Box(), Qt::LeftButton, {},
                          QPoint(view.BarToX(bar), view.PriceToY(Box()->GetChart()->GetBar(bar).High) - 8));
        const int low = bar + (kEditedLowBar - kEditedBar);
        QTest::mouseClick(Box(), Qt::LeftButton, {},
                          QPoint(view.BarToX(low), view.PriceToY(Box()->GetChart()->GetBar(low).Low) + 8));
        Run(TCommandId::MouseEditSwingsItem);
        ASSERT_EQ(Box()->GetState().ToolMode(), kMouseNormal);
    }
    bool PivotShownAt(int bar) { return Box() && Box()->SwingsManager()->IsPivotAtBar(true, bar); }
    // Whether the stored swing file holds the edited pivots: two more than the turns.
    static bool EditStored(int32_t file) {
        TTableDb db(GetDbFolder(), {"Pivots"});
        TStatement st = db.Prepare(db.Table("Pivots"), "SELECT COUNT(*) FROM Pivots WHERE SwingsNo = ?1");
        st.Bind(1, file);
        const int64_t rows = st.Step() ? st.First() : -1;
        EXPECT_TRUE(rows == static_cast<int64_t>(kTurns.size()) || rows == static_cast<int64_t>(kTurns.size()) + 2)
            << rows;
        return rows == static_cast<int64_t>(kTurns.size()) + 2;
    }
    // The swing file loaded, the workspace saved, a pivot added with the mouse.
    void LoadSaveAndEdit() {
        LoadPrimary("Sw1");
        ASSERT_TRUE(Manager().WriteWorkspaceFile(workspace_));
        ASSERT_FALSE(Window()->IsModified());
        EditPivotWithMouse(kEditedBar);
        ASSERT_TRUE(PivotShownAt(kEditedBar));
        ASSERT_TRUE(Window()->HasUnsavedSwings());
        ASSERT_TRUE(Manager().HasUnsavedSwings());
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    int32_t chart_no_ = 0;
    int32_t sw1_ = 0;
    std::string workspace_;
};


// Close Workspace with an edited pivot: Cancel keeps everything, No closes
// without saving, Yes goes into the save, whose unsaved-swings question
// lets the user keep the workspace open to save the swing file first; the
// saved edit is there on reopening. The status panels follow all along.
TEST_F(SwingsAtSeams, ClosingTheWorkspaceAsksBeforeAnEditedPivotIsLost) {
    LoadPrimary("Sw1");
    EXPECT_EQ(PrimaryPanel(), "Sw1");
    EXPECT_EQ(PrimaryColor(), QColor(Qt::black));
    EXPECT_EQ(Panel("panRefFileName")->text(), "");
    // The marker on the last pivot: the swing into it against the two before.
    Key(Qt::Key_M);
    Key(Qt::Key_End);
    ASSERT_TRUE(Box()->GetState().MarkerShown());
    ASSERT_EQ(Box()->Marker().BarIndex(), 171);
    // |125.5 - 94.5| over |104.5 - 125.5| and over |140.5 - 104.5|.
    EXPECT_EQ(PrimaryPanel(), "1.476r, 0.861a ");
    EXPECT_EQ(Panel("panSwingFileName")->toolTip(), "Ratios at marker position");
    Key(Qt::Key_M);
    EXPECT_EQ(PrimaryPanel(), "Sw1");

    ASSERT_TRUE(Manager().WriteWorkspaceFile(workspace_));
    EditPivotWithMouse(kEditedBar);
    ASSERT_TRUE(PivotShownAt(kEditedBar));
    ASSERT_TRUE(PivotShownAt(kEditedLowBar));
    EXPECT_EQ(PrimaryPanel(), "Sw1");
    EXPECT_EQ(PrimaryColor(), TStatusPanel::kUnsavedColor);

    TScriptedPrompt prompt;
    prompt.Answer(kMrCancel);
    Run(TCommandId::CloseWorkspaceMenuItem);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
    ASSERT_TRUE(Box()) << "Cancel keeps the workspace";
    EXPECT_TRUE(PivotShownAt(kEditedBar));
    EXPECT_EQ(PrimaryColor(), TStatusPanel::kUnsavedColor);

    prompt.Answer(kMrNo);
    Run(TCommandId::CloseWorkspaceMenuItem);
    EXPECT_EQ(prompt.questions.size(), 2u);
    EXPECT_FALSE(Manager().HasWindows()) << "No closes without saving";
    EXPECT_EQ(PrimaryPanel(), "") << "no chart window, empty panels";
    EXPECT_EQ(Panel("panRefFileName")->text(), "");

    Manager().ReadWorkspaceFile(workspace_, false);
    QApplication::processEvents();
    ASSERT_TRUE(Box());
    EXPECT_FALSE(PivotShownAt(kEditedBar)) << "the edit was not saved";
    EXPECT_FALSE(EditStored(sw1_));
    EXPECT_EQ(PrimaryPanel(), "Sw1");
    EXPECT_EQ(PrimaryColor(), QColor(Qt::black));

    // Yes: the save asks about the unsaved swings; Yes there stops the save
    // and the close, so the swing file can be saved.
    EditPivotWithMouse(kEditedBar);
    prompt.Answer(kMrYes);
    prompt.Answer(kMrYes);
    Run(TCommandId::CloseWorkspaceMenuItem);
    ASSERT_EQ(prompt.questions.size(), 4u);
    EXPECT_EQ(prompt.questions[2].text, kSaveFirst);
    EXPECT_EQ(prompt.questions[3].text, kUnsavedSwings);
    ASSERT_TRUE(Box()) << "the save was cancelled for the swing file";
    EXPECT_TRUE(PivotShownAt(kEditedBar));
    Run(TCommandId::menuSwingsSave);
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    EXPECT_TRUE(EditStored(sw1_));
    EXPECT_FALSE(Manager().HasUnsavedSwings());
    EXPECT_EQ(PrimaryColor(), QColor(Qt::black)) << "saved";
    prompt.Answer(kMrYes);
    Run(TCommandId::CloseWorkspaceMenuItem);
    EXPECT_FALSE(Manager().HasWindows());

    Manager().ReadWorkspaceFile(workspace_, false);
    QApplication::processEvents();
    ASSERT_TRUE(Box());
    EXPECT_TRUE(PivotShownAt(kEditedBar)) << "the saved edit comes back";
    EXPECT_EQ(PrimaryColor(), QColor(Qt::black));
}

// A Swings.cds filled with random bytes or cut in half: F5 says the table is
// damaged and offers no new swing file; the table's bytes stay as they are.
TEST_F(SwingsAtSeams, ADamagedSwingTableIsToldAndNeverWrittenOver) {
    const std::filesystem::path table = std::filesystem::path(GetDbFolder()) / "Swings.cds";
    auto bytes = [&] {
        std::ifstream in(table, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string sound = bytes();
    std::mt19937 random(81);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    struct Case { const char* what; std::string damaged; };
    const Case cases[] = {
        {"random bytes", noise},
        {"cut in half", sound.substr(0, sound.size() / 2)},
    };
    LoadPrimary("Sw1");
    EditPivotWithMouse(kEditedBar);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(table, std::ios::binary | std::ios::trunc) << c.damaged;
        TScriptedPrompt prompt;
        main_->activateWindow();
        Box()->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QApplication::processEvents();
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text.rfind("The table of swing files is damaged or cannot be read; "
                                                 "it is left as it is.\n\r", 0), 0u) << prompt.questions[0].text;
        EXPECT_NE(prompt.questions[0].text.find("Swings.cds"), std::string::npos) << prompt.questions[0].text;
        EXPECT_EQ(prompt.questions[0].buttons, kBtnOk);
        EXPECT_TRUE(Window()->HasUnsavedSwings()) << "the loaded swings stay as they were";
        EXPECT_EQ(bytes(), c.damaged);
    }
}

// Closing the program: Cancel keeps it running; Yes with No at the swings
// question writes the workspace but keeps the program open while the swings
// are unsaved; No closes it and the swing file is as it was.
TEST_F(SwingsAtSeams, ClosingTheProgramAsksBeforeAnEditedPivotIsLost) {
    LoadSaveAndEdit();
    TScriptedPrompt prompt;
    prompt.Answer(kMrCancel);
    EXPECT_FALSE(main_->close());
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_TRUE(PivotShownAt(kEditedBar));

    prompt.Answer(kMrYes);
    prompt.Answer(kMrNo);
    EXPECT_FALSE(main_->close());
    ASSERT_EQ(prompt.questions.size(), 3u);
    EXPECT_EQ(prompt.questions[2].text, kUnsavedSwings);
    EXPECT_TRUE(PivotShownAt(kEditedBar)) << "still unsaved: the program stays";
    EXPECT_FALSE(EditStored(sw1_));

    prompt.Answer(kMrNo);
    EXPECT_TRUE(main_->close());
    EXPECT_FALSE(Manager().HasWindows());
    EXPECT_FALSE(EditStored(sw1_));
}

// Flipping to the next workspace of the group: Cancel stays, No flips.
TEST_F(SwingsAtSeams, FlippingAsksBeforeAnEditedPivotIsLost) {
    // A second workspace in the group: the chart with its automatic swings.
    const std::string other = (std::filesystem::path(workspace_).parent_path() / "two.qvw").string();
    ASSERT_TRUE(Manager().WriteWorkspaceFile(other));
    LoadSaveAndEdit();
    ASSERT_EQ(Manager().WorkspaceFile(), workspace_);
    Manager().EnableFlipping();

    TScriptedPrompt prompt;
    prompt.Answer(kMrCancel);
    Run(TCommandId::NextWorkspaceMenuItem);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
    EXPECT_EQ(Manager().WorkspaceFile(), workspace_);
    EXPECT_TRUE(PivotShownAt(kEditedBar));

    prompt.Answer(kMrNo);
    Run(TCommandId::NextWorkspaceMenuItem);
    EXPECT_EQ(Manager().WorkspaceFile(), other);
    ASSERT_TRUE(Box());
    EXPECT_FALSE(Box()->HasManualSwings()) << "the other workspace's chart has its automatic swings";
    EXPECT_EQ(PrimaryPanel(), "ST");
    EXPECT_FALSE(EditStored(sw1_));
}

// Opening another workspace asks the same question first.
TEST_F(SwingsAtSeams, OpeningAnotherWorkspaceAsksFirst) {
    LoadSaveAndEdit();
    TScriptedPrompt prompt;
    prompt.Answer(kMrCancel);
    Run(TCommandId::OpenWorkspace1);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, kSaveFirst);
    EXPECT_TRUE(PivotShownAt(kEditedBar));
}

// The printed chart's footer names the primary swing file.
TEST_F(SwingsAtSeams, ThePrintedFooterNamesThePrimarySwingFile) {
    LoadPrimary("Sw1");
    TTextRecorder page;
    {
        QPainter painter(&page);
        Window()->PrintToRect(painter, QRect(100, 100, 2200, 3000));
    }
    const std::vector<std::string> texts = page.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Swing file: Sw1"), texts.end());
}

// The printed chart keeps to its page rectangle: with the view starting
// inside a swing, the swing line stops at the chart area's left edge and no
// ink falls into the left margin.
TEST_F(SwingsAtSeams, ThePrintedSwingsStayInsideThePageRectangle) {
    LoadPrimary("Sw1");
    Box()->View().SetRange(100, 180);  // the swing from 91 to 111 starts before the view
    QImage page(2400, 3200, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);  // 300 dpi
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    const QRect rect(300, 300, 1800, 2600);
    {
        QPainter painter(&page);
        Window()->PrintToRect(painter, rect);
    }
    int inked = 0, outside = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) (x < rect.left() ? outside : inked) += 1;
    EXPECT_GT(inked, 1000) << "the chart printed";
    EXPECT_EQ(outside, 0) << "pixels in the left margin";
}

// A day study on the chart is scanned again when another swing file is
// loaded: its marks are those of a fresh scan with the new swings.
TEST_F(SwingsAtSeams, ADayStudyFollowsAnotherSwingFile) {
    InstallPaneStudies();
    RegisterSetupStudies();
    // "Sw2": fewer pivots, at other bars.
    TChart& chart = *Box()->GetChart();
    ASSERT_GT(swing_fixtures::StoreSwingFile(chart, "Sw2", {1, 31, 51, 111, 131, 171}), 0);
    // Bar 90 becomes a bullish reversal day, the lowest low since the high
    // at 71: a reversal in the down swing of "Sw1", inside an up swing of "Sw2".
    TBar* day = chart.BarList()->BarAt(90);
    ASSERT_TRUE(day);
    day->Open = 110.6f;
    day->Low = 110.4f;
    day->High = 111.5f;
    day->Close = 112.3f;
    LoadPrimary("Sw1");

    WhenModalShown([](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    });
    QAction* rd = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>("RDStudy");
    ASSERT_TRUE(rd);
    rd->trigger();
    QApplication::processEvents();
    ASSERT_EQ(PaneStudyName(*Box()), "RD");

    auto marks = [&] {
        std::vector<std::pair<int, int>> found;
        for (int bar = 1; bar <= chart.LastBarIndex(); ++bar) {
            int kind = 0;
            if (Box()->StudyHits() && Box()->StudyHits()->FindBar(bar, kind)) found.push_back({bar, kind});
        }
        return found;
    };
    auto fresh = [&] {
        TQVIniFile store("StudyOptions", GetBaseFolder() + "QvDesk.Ini");
        std::unique_ptr<TStudy> study = CreateStudy(38, &store);
        THits hits;
        study->Scan(chart, 1, chart.LastBarIndex(), hits);
        std::vector<std::pair<int, int>> found;
        for (int bar = 1; bar <= chart.LastBarIndex(); ++bar) {
            int kind = 0;
            if (hits.FindBar(bar, kind)) found.push_back({bar, kind});
        }
        return found;
    };
    const auto with_sw1 = marks();
    EXPECT_EQ(with_sw1, fresh());
    ASSERT_NE(std::find_if(with_sw1.begin(), with_sw1.end(), [](const auto& m) { return m.first == 90; }),
              with_sw1.end());
    LoadPrimary("Sw2");
    const auto with_sw2 = marks();
    EXPECT_EQ(with_sw2, fresh());
    EXPECT_NE(with_sw2, with_sw1) << "the new swings give other marks";
    // Unloading the swings rescans too.
    Run(TCommandId::mnuSwingsUnloadPriSwings);
    EXPECT_EQ(marks(), fresh());
    StudyServices() = TStudyServices{};
    SetOptionFormRunner(nullptr);
}

}  // namespace swings_seams_ui_test
