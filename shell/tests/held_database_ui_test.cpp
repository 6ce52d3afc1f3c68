// The demo portfolio's price-database charts (Falcon Energy, Harbor Bank),
// on a base laid out by the run command, while a second program holds their
// folder and the folder is damaged meanwhile: Harbor Bank's symbol in MASTER
// made Falcon's, the entry's before it (the holder's last close writes the
// master files afresh from its working files); the next data-file number
// the working files give out made Falcon's, and a security added by yet
// another program. Each chart opens in the real main window on the bars it
// showed before, while the folder is held and after the holder's last
// close, every time it opens; so too when Falcon's periodicity in MASTER is
// damaged while the folder is held.
#include "chart/chart_catalog.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "common/tests/bounded_child.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "core/tests/run_command_base.h"
#include "libs/datafile/tests/fixture.h"
#include "shell/base/window_kinds.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace held_database_ui_test {

namespace fs = std::filesystem;

class HeldDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        base_ = fs::temp_directory_path() / ("qv_held_db_" + std::to_string(::getpid()));
        std::string log;
        ASSERT_TRUE(UseFreshRunCommandBase(base_, log)) << log;
        folder_ = base_ / "demo" / "kalvexion";
        ASSERT_TRUE(fs::exists(folder_ / "MASTER"));
        RegisterChartWindowKind();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        const TChartCatalog catalog = TChartCatalog::Read(GetDbFolder());
        for (const TPortfolioRow& p : catalog.Portfolios())
            if (p.name == "Demo")
                for (const TChartRow& c : catalog.ChartsOf(p.number)) {
                    if (c.name == "Falcon Energy") falcon_ = c.chart_no;
                    if (c.name == "Harbor Bank") harbor_ = c.chart_no;
                }
        ASSERT_NE(falcon_, 0) << "the demo portfolio's Falcon Energy";
        ASSERT_NE(harbor_, 0) << "the demo portfolio's Harbor Bank";
        falcon_bars_ = Shown(falcon_);
        harbor_bars_ = Shown(harbor_);
        ASSERT_EQ(0u, falcon_bars_.rfind("bars ", 0)) << falcon_bars_;
        ASSERT_EQ(0u, harbor_bars_.rfind("bars ", 0)) << harbor_bars_;
        ASSERT_NE(falcon_bars_, harbor_bars_);
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        UseExeFolder("");
        fs::remove_all(base_);
    }
    // What the user sees of the chart opened as "New Chart..." opens it: its
    // bars, or what the program told instead. The
    // window is closed again, so that the folder's library is not running in
    // this process when a test starts another program.
    std::string Shown(int32_t chart_no) {
        TRecordingLog log;
        TScriptedPrompt prompt;
        TChartChildWindow* window = OpenChartWithTab(*main_, chart_no, true);
        std::ostringstream out;
        out << std::setprecision(15);
        if (!window || !window->ChartBox()->GetChart()) {
            out << "no chart:";
            for (const auto& [level, text] : log.lines) out << " " << text;
            for (const std::string& text : prompt.messages) out << " " << text;
            return out.str();
        }
        // The bars as a few numbers that differ when any bar does.
        const TChart& chart = *window->ChartBox()->GetChart();
        const int last = chart.LastBarIndex();
        double dates = 0, closes = 0;
        for (int k = 1; k <= last; ++k) {
            dates += chart.GetBar(k).Date * k;
            closes += static_cast<double>(chart.GetBar(k).Close) * k;
        }
        out << "bars " << last << ", from " << chart.GetBar(1).Date << " at " << chart.GetBar(1).Close << " to "
            << chart.GetBar(last).Date << " at " << chart.GetBar(last).Close << ", weighted sums " << dates << " and "
            << closes;
        window->close();
        QApplication::processEvents();
        return out.str();
    }
    // Both charts, each opened twice (each open reads the folder afresh),
    // show what they showed before the damage.
    void ExpectBothAsBefore(const std::string& when) {
        SCOPED_TRACE(when);
        for (int time = 0; time < 2; ++time) {
            EXPECT_EQ(falcon_bars_, Shown(falcon_)) << "Falcon Energy";
            EXPECT_EQ(harbor_bars_, Shown(harbor_)) << "Harbor Bank";
        }
    }

    fs::path base_, folder_;
    std::unique_ptr<TQuovaneMainForm> main_;
    int32_t falcon_ = 0, harbor_ = 0;
    std::string falcon_bars_, harbor_bars_;
};

// Harbor Bank's symbol in MASTER (entry 2) made Falcon's, the entry's
// before it, while a second program holds the folder: its working files hold both
// securities whole, and its last close writes the master files from them.
TEST_F(HeldDatabase, AMasterEntryDamagedWhileHeldIsHealedByTheLastClose) {
    kxtest::THolder holder(folder_);
    ASSERT_TRUE(holder.Held());
    const kxtest::Bytes master = kxtest::ReadAll(folder_ / "MASTER");
    ASSERT_EQ(3 * kxtest::kMasterRec, master.size());
    constexpr size_t kSymbol = 36, kSymbolWidth = 14;
    const auto falcons = master.begin() + kxtest::kMasterRec + kSymbol;
    ASSERT_TRUE(kxtest::PutInPlace(folder_ / "MASTER", 2 * kxtest::kMasterRec + kSymbol,
                                   kxtest::Bytes(falcons, falcons + kSymbolWidth)));
    ExpectBothAsBefore("while the folder is held");
    holder.Release();
    ExpectBothAsBefore("after the holder's last close");
}

// The next data-file number of the working files (their header's +26) made
// Falcon's while a second program holds the folder, and a security added by
// a third program meanwhile: the new security never takes Falcon's data
// file, and both charts keep their bars, before and after the last close.
TEST_F(HeldDatabase, AnAddOverADamagedNextFileNumberLeavesEveryChartItsBars) {
    kxtest::THolder holder(folder_);
    ASSERT_TRUE(holder.Held());
    constexpr size_t kNextFileNumber = 26;
    ASSERT_TRUE(kxtest::PutSecField(folder_, 0, kNextFileNumber, 1));
    const qvtest::TBoundedRun added = qvtest::RunBounded(
        60, [&] { return "added: " + kxtest::AddDailySecurityAlone(folder_, "Adder", "adder", "EAGLE"); });
    ASSERT_TRUE(added.ended) << added.why;
    ExpectBothAsBefore("while the folder is held, after the add (" + added.text + ")");
    holder.Release();
    ExpectBothAsBefore("after the holder's last close");
}

// Falcon Energy's periodicity in MASTER (entry 1, 'D') made 'W' while a
// second program holds the folder: EMASTER and the working files give 'D',
// which decides. Both charts keep their bars, and the holder's last close
// writes MASTER afresh with Falcon daily again.
TEST_F(HeldDatabase, APeriodicityDamagedInMasterWhileHeldLeavesEveryChartItsBars) {
    kxtest::THolder holder(folder_);
    ASSERT_TRUE(holder.Held());
    constexpr size_t kPeriodicity = 33;
    ASSERT_EQ('D', kxtest::ReadAll(folder_ / "MASTER").at(kxtest::kMasterRec + kPeriodicity));
    ASSERT_TRUE(kxtest::PutInPlace(folder_ / "MASTER", kxtest::kMasterRec + kPeriodicity, {'W'}));
    ExpectBothAsBefore("while the folder is held");
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ('D', kxtest::ReadAll(folder_ / "MASTER").at(kxtest::kMasterRec + kPeriodicity));
    ExpectBothAsBefore("after the holder's last close");
}

}  // namespace held_database_ui_test
