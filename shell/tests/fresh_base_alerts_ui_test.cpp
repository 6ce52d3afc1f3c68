// The alerts on a base laid out by the run command, as a new user meets
// them: a demo chart's popup offers the sample formulas in its Alerts menu
// and the demo's own alert formulas under My Alerts, each in a submenu of its
// menu group, and every alert dialog
// (the built-in ones, a sample formula, My Alerts' "Up bar" and "Close
// above", Trailing ATR) lists the installation's alert sounds and plays the
// chosen one through the program's player.
#include "chart/chart_catalog.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/tests/run_command_base.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/demo_alert_sounds.h"
#include "live/ui/alert_service.h"
#include "live/ui/sound_player.h"
#include "platform/file_lookup.h"
#include "shell/base/study_services.h"
#include "shell/base/window_kinds.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/live_services.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/formula_study.h"
#include "studies/monotonic_atr_analysis.h"
#include "studies/ui/monotonic_atr_form.h"
#include "studies/ui/price_band_slots.h"
#include "studies/ui/studies_plugin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fresh_base_alerts_ui_test {

namespace fs = std::filesystem;

class FreshBaseAlerts : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp();
        base_ = fs::temp_directory_path() / ("qv_fresh_base_" + std::to_string(::getpid()));
        std::string log;
        ASSERT_TRUE(UseFreshRunCommandBase(base_, log)) << log;
        prompt_ = std::make_unique<TScriptedPrompt>();
        RegisterChartWindowKind();
        RegisterStudies();
        SetSoundPlayListener([this](const std::string& path) { played_.push_back(path); });
        main_ = std::make_unique<TQuovaneMainForm>();
        InstallLiveMainServices(*main_);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        QApplication::processEvents();
        ASSERT_NE(ProgramAlertList(), nullptr);

        // The first chart of the demo portfolio, as "New Chart..." offers it.
        const TChartCatalog catalog = TChartCatalog::Read(GetDbFolder());
        int32_t chart_no = 0;
        for (const TPortfolioRow& p : catalog.Portfolios())
            if (p.name == "Demo" && !catalog.ChartsOf(p.number).empty())
                chart_no = catalog.ChartsOf(p.number).front().chart_no;
        ASSERT_NE(chart_no, 0) << "the run command's demo portfolio";
        window_ = OpenChartWithTab(*main_, chart_no, true);
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        if (main_) main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        SetSoundPlayListener(nullptr);
        MainFormServices().create_alert_list = nullptr;
        MainFormServices().free_lists = nullptr;
        MainFormServices().add_pane_alert = nullptr;
        StopAlertService();
        StudyServices() = TStudyServices{};
        ChartWindowServices().TrailingATRAlert.Clear();
        ChartWindowServices().TrailingATROn = nullptr;
        ChartWindowServices().AlertFormulas.Clear();
        ChartWindowServices().PersonalAlertFormulas.Clear();
        SetPriceAnalysisMaker(TPriceSlot::kTrailingATRStop, nullptr);
        SetMonotonicATRFormMaker(nullptr);
        SetAtrAlertSoundPlayer(nullptr);
        SetFormulaChooser(nullptr);
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        prompt_.reset();
        UseExeFolder("");
        fs::remove_all(base_);
    }

    // The chart's popup opening, as a right click opens it: it brings its
    // menus up to date (My Alerts is read from the user's file then).
    void OpenPopup() {
        auto* my_alerts = window_->findChild<QMenu*>("MyAlertsItem");
        ASSERT_TRUE(my_alerts);
        auto* popup = qobject_cast<QMenu*>(my_alerts->parent());
        ASSERT_TRUE(popup);
        QMetaObject::invokeMethod(popup, "aboutToShow");
    }
    // The captions of a submenu of the chart's popup; a group's submenu as
    // its title, a colon and its items' captions.
    QStringList Captions(const char* menu) const {
        QStringList captions;
        if (auto* m = window_->findChild<QMenu*>(menu)) {
            QMetaObject::invokeMethod(m, "aboutToShow");
            for (QAction* a : m->actions()) {
                if (a->isSeparator()) continue;
                if (QMenu* group = a->menu()) {
                    QStringList items;
                    for (QAction* g : group->actions()) items << g->text();
                    captions << group->title() + ": " + items.join(", ");
                } else {
                    captions << a->text();
                }
            }
        }
        return captions;
    }
    // The item of that caption in the submenu or in one of its groups.
    QAction* Item(const char* menu, const QString& caption) const {
        auto* m = window_->findChild<QMenu*>(menu);
        if (!m) return nullptr;
        QMetaObject::invokeMethod(m, "aboutToShow");
        for (QAction* a : m->actions()) {
            if (a->text() == caption) return a;
            if (QMenu* group = a->menu())
                for (QAction* g : group->actions())
                    if (g->text() == caption) return g;
        }
        return nullptr;
    }

    // Triggers `item`, and in the dialog it opens ticks the sound, chooses
    // `sound` and presses Play, then cancels. The sounds the dialog listed.
    QStringList PlayThrough(QAction* item, const char* check, const char* combo, const char* play,
                            const QString& sound) {
        QStringList listed;
        bool shown = false;
        WhenModalShown([&](QWidget* w) {
            ASSERT_TRUE(w);
            shown = true;
            auto* box = w->findChild<QComboBox*>(combo);
            auto* tick = w->findChild<QCheckBox*>(check);
            auto* button = w->findChild<QWidget*>(play);
            ASSERT_TRUE(box && tick && button) << w->objectName().toStdString();
            for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
            EXPECT_TRUE(tick->isEnabled()) << w->objectName().toStdString();
            tick->setChecked(true);
            box->setCurrentIndex(box->findText(sound));
            EXPECT_TRUE(button->isEnabled()) << w->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
            qobject_cast<QDialog*>(w)->reject();
        });
        item->trigger();
        EXPECT_TRUE(shown);
        return listed;
    }

    // A sound the player could play: a RIFF file of PCM samples.
    static bool IsPcmWav(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        char h[44] = {};
        in.read(h, sizeof h);
        return in && std::string(h, 4) == "RIFF" && std::string(h + 8, 8) == "WAVEfmt " && h[20] == 1 && h[21] == 0 &&
               std::string(h + 36, 4) == "data";
    }

    fs::path base_;
    std::unique_ptr<TScriptedPrompt> prompt_;
    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
    std::vector<std::string> played_;
};

TEST_F(FreshBaseAlerts, EveryAlertDialogListsTheInstalledSoundsAndPlaysOne) {
    QStringList installed;
    for (const std::string& n : DemoAlertSoundNames()) installed << QString::fromStdString(n);
    OpenPopup();
    // The formulas in their menu groups, then the built-in alerts.
    const QStringList formulas = Captions("AlertsItems");
    EXPECT_TRUE(formulas.contains("New Highs: New 20-bar high")) << formulas.join("; ").toStdString();
    EXPECT_TRUE(formulas.contains(
        "Oscillators: RSI crosses above 30, RSI crosses below 70, Stochastic %K crosses above %D"))
        << formulas.join("; ").toStdString();
    EXPECT_TRUE(formulas.contains("Dual Time Frame Momentum Alert"));
    EXPECT_EQ(Captions("MyAlertsItem"), (QStringList{"Bars: Up bar", "Prices: Close above"}));

    struct Road {
        const char* menu;
        QString caption;
        bool atr;
    };
    const Road roads[] = {
        {"AlertsItems", "Dual Time Frame Momentum Alert", false},
        {"AlertsItems", "QV Oscillator OB/OS Alert", false},
        {"AlertsItems", "New 20-bar high", false},
        {"MyAlertsItem", "Up bar", false},
        {"MyAlertsItem", "Close above", false},
        {"AlertsItems", "Trailing ATR Alert", true},
    };
    int n = 0;
    for (const Road& road : roads) {
        QAction* item = Item(road.menu, road.caption);
        ASSERT_TRUE(item) << road.caption.toStdString();
        const QString sound = installed[n++ % installed.size()];
        const size_t before = played_.size();
        const QStringList listed =
            road.atr ? PlayThrough(item, "cbPlaySound", "cbSounds", "btnPlay", sound)
                     : PlayThrough(item, "PlaySoundCheckBox", "SoundComboBox", "PlayButton", sound);
        EXPECT_EQ(listed, installed) << road.caption.toStdString();
        ASSERT_EQ(played_.size(), before + 1) << road.caption.toStdString() << ": played through the player";
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(played_.back(), base_ / "bin" / "SOUNDS" / sound.toStdString(), ec))
            << played_.back();
        EXPECT_TRUE(IsPcmWav(played_.back())) << played_.back();
    }
    for (const std::string& m : prompt_->messages) {
        EXPECT_NE(m, "No files in sounds directory");
        EXPECT_NE(m, "Cannot find sounds directory");
    }
}

}  // namespace fresh_base_alerts_ui_test
