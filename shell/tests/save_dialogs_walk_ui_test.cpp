// Every save dialog of the charting program, reached as a user reaches it,
// given a dotted name ("v1.5"): each writes "v1.5.<its extension>" (and its
// companion files under the same stem), never touches another set's files
// that the name begins like ("v1.<ext>" and its companions), lists the file
// in its own load or open dialog, and replaces an existing file only after
// the user says yes. The templates saved so are in the open-chart dialog's
// list and in the backup.
#include "chart/tests/ui/demo_charts.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/scan_grid_view.h"
#include "shell/backup.h"
#include "shell/command_ids.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/ui/capture_setup_form.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/ann_dates_form.h"
#include "swings/ui/swing_table_form.h"
#include "swings/ui/swings_plugin.h"
#include "tools/string_table.h"
#include "tools/ui/interval_high_low_form.h"
#include "tools/ui/line_option_forms.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/ratio_option_forms.h"
#include "tools/ui/ratios_with_sets_setup.h"
#include "tools/ui/square_options_form.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace save_dialogs_walk_test {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One save dialog as the user reaches it.
struct TSaveRoad {
    std::string what;
    fs::path folder;                      // where the file is written
    bool bare = true;                     // the dialog opens in `folder`: a bare name is typed
    std::string extension;                // the dialog's own
    std::vector<std::string> companions;  // written beside it under the same stem
    std::function<void()> save;           // the user's way to the save dialog
    std::function<void()> load;           // the way to its load or open dialog, if it has one
    std::function<std::string()> shown;   // the set name the window shows after a save or load
};

class SaveDialogsWalk : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        RegisterSwings();
        ClearStartupFormMakers();
        TMainWindowChartFixture::SetUp();
        CreateStartupForms(*main_);
        InstallDemoSwings(*box_);
        ASSERT_TRUE(box_->HasPrimarySwings());
    }
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().SwingTable.Clear();
        PendingForms().AnnDates.Clear();
        SetSwingsManagerMaker(nullptr);
        ChartBoxSwingsKinds() = {};
        ChartMouseServices() = {};
        RegisterChartBoxPart("swings", {});
        TDemoChartFixture::TearDown();
    }
    // Presses the form's button by its name (its page need not be shown).
    static void Press(QWidget& form, const char* name) {
        auto* button = form.findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        button->click();
    }
    // The capture's own way in: F7's item, "GIF" to a file.
    void CaptureGif() {
        WhenShown<TsnapshotSetupForm>([](TsnapshotSetupForm* form) {
            ASSERT_TRUE(form);
            form->findChild<QComboBox*>("FormatComboBox")->setCurrentIndex(1);
            form->findChild<QRadioButton*>("FileRadioButton")->setChecked(true);
            QTest::mouseClick(form->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
    }

    // The name typed into the next save dialog, with what the dialog showed.
    TFileDialogSeen SaveAs(const TSaveRoad& road, const std::string& name) {
        TFileDialogSeen seen;
        const std::string typed = road.bare ? name : (road.folder / name).string();
        WhenShown<QFileDialog>([&](QFileDialog* d) { seen = ChooseInFileDialog(d, typed); });
        road.save();
        QApplication::processEvents();
        return seen;
    }

    std::vector<TSaveRoad> Roads() {
        std::vector<TSaveRoad> roads;
        const fs::path sets = GetQvSetsFolder();
        // A folder of its own for each dialog that starts where the user was.
        auto out = [this](const char* name) {
            const fs::path folder = base_ / "out" / name;
            fs::create_directories(folder);
            return folder;
        };
        fs::create_directories(sets);
        roads.push_back({"Save Template As", GetTemplatesFolder(), true, "tpl", {},
                         [this] { window_->SaveTemplateAs(); }, [this] { window_->LoadTemplateAs(); }, nullptr});
        // The sets panel of the tool dialogs, on the pitchfork's.
        auto andrews = std::make_shared<TfrmAndrewsOptions>(main_.get());
        auto* panel = andrews->findChild<TQVRatiosWithSetsSetup*>();
        roads.push_back({"Andrews Line Options, Save Set", sets, true, "al", {},
                         [panel] { panel->SaveSetButton()->click(); }, [panel] { panel->LoadSetButton()->click(); },
                         [andrews, panel] { return panel->GetSetName(); }});
        auto square = std::make_shared<TfrmPTSqOptions>(main_.get());
        roads.push_back({"Squaring Price and Time, Save Set", sets, true, "pth", {"ptv", "pta"},
                         [square] { Press(*square, "SaveSetButton"); }, [square] { Press(*square, "LoadSetButton"); },
                         [square] { return square->SetNameText()->text().toStdString(); }});
        auto fast = std::make_shared<TFastFibTProjectionsForm>(main_.get());
        roads.push_back({"Fast FibT Projections, Save Set", sets, true, "fft", {"ffr", "ffa"},
                         [fast] { Press(*fast, "SaveSetButton"); }, [fast] { Press(*fast, "LoadSetButton"); },
                         [fast] { return fast->SetNameText()->text().toStdString(); }});
        auto price_time = std::make_shared<TPriceAndTimeSetupForm>(main_.get());
        price_time->LoadMode(0);
        const TPriceAndTimeMode& m = PriceAndTimeMode(0);
        roads.push_back({"Price and Time, Save Set", sets, true, m.combined_extension,
                         {m.price_extension, m.time_extension}, [price_time] { Press(*price_time, "SaveSetButton"); },
                         [price_time] { Press(*price_time, "LoadSetButton"); },
                         [price_time] { return price_time->SetNameText()->text().toStdString(); }});
        roads.push_back({"Swing Table, Ascii Save", out("swing table"), false, "txt", {},
                         [this] {
                             FromMenu<TfrmSwingTable>(TCommandId::SwingTableGraphandStatistics1, [](TfrmSwingTable& f) {
                                 Press(f, "cmdAsciiSave");
                             });
                         },
                         nullptr, nullptr});
        roads.push_back({"Anniversary Statistics, Save as File", out("anniversary"), false, "txt", {},
                         [this] {
                             FromMenu<TfrmAnnDates>(TCommandId::AnniversaryStatisticsReport1,
                                                    [](TfrmAnnDates& f) { Press(f, "cmdSave"); });
                         },
                         nullptr, nullptr});
        roads.push_back({"Chart popup, Export", GetExportFolder(), true, "csv", {},
                         [this] { window_->findChild<QAction*>("ExportMenuItem")->trigger(); }, nullptr, nullptr});
        roads.push_back({"Scan window, Export", GetExportFolder(), true, "csv", {},
                         [this] {
                             TStringTable grid(2, 2);
                             grid.SetCell(0, 1, "Gold");
                             ExportScanGrid(main_.get(), grid, "CSV Files|*.csv", "csv", false, "Scan");
                         },
                         nullptr, nullptr});
        roads.push_back({"Capture or Print, GIF", out("capture"), false, "gif", {}, [this] { CaptureGif(); }, nullptr, nullptr});
        auto high_low = std::make_shared<TIntervalHighLowForm>(*box_, main_.get());
        roads.push_back({"Interval High Low, Save", out("high low"), false, "csv", {},
                         [high_low] { Press(*high_low, "SaveButton"); }, nullptr, nullptr});
        return roads;
    }
};

TEST_F(SaveDialogsWalk, EveryDialogKeepsTheDotsAndAsksBeforeReplacing) {
    TScriptedPrompt prompt;
    for (const TSaveRoad& road : Roads()) {
        SCOPED_TRACE(road.what);
        prompt.messages.clear();
        prompt.questions.clear();
        std::vector<std::string> exts{road.extension};
        exts.insert(exts.end(), road.companions.begin(), road.companions.end());
        // Another set whose name the dotted one begins like; nothing of the
        // dotted name yet (an earlier dialog may share the folder).
        for (const std::string& e : exts) {
            std::ofstream(road.folder / ("v1." + e)) << "another set's";
            fs::remove(road.folder / ("v1.5." + e));
        }

        const TFileDialogSeen first = SaveAs(road, "v1.5");
        EXPECT_TRUE(first.took);
        EXPECT_TRUE(prompt.questions.empty());
        for (const std::string& e : exts) {
            EXPECT_TRUE(fs::exists(road.folder / ("v1.5." + e))) << e;
            EXPECT_EQ(ReadAll(road.folder / ("v1." + e)), "another set's") << e;
        }
        EXPECT_FALSE(fs::exists(road.folder / "v1.5"));
        if (road.shown) {
            EXPECT_EQ(road.shown(), "v1.5");
        }

        // Again under the same name: No keeps the file and the dialog open.
        const fs::path saved = road.folder / ("v1.5." + road.extension);
        std::ofstream(saved, std::ios::trunc) << "mine";
        prompt.Answer(kMrNo);
        EXPECT_FALSE(SaveAs(road, "v1.5").took);
        ASSERT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(prompt.questions[0].text, "\"v1.5." + road.extension + "\" already exists.\n\rDo you want to replace it?");
        EXPECT_EQ(ReadAll(saved), "mine");
        prompt.Answer(kMrYes);
        EXPECT_TRUE(SaveAs(road, "v1.5").took);
        EXPECT_EQ(prompt.questions.size(), 2u);
        EXPECT_NE(ReadAll(saved), "mine");

        if (road.load) {
            // Listed under its filter, and opened by its name.
            TFileDialogSeen open;
            WhenShown<QFileDialog>([&](QFileDialog* d) {
                bool listed = false;
                for (const QString& filter : d->nameFilters()) {
                    const QString patterns = filter.section('(', -1).chopped(1);
                    listed |= QDir::match(patterns.split(' '), QString::fromStdString(saved.filename().string()));
                }
                EXPECT_TRUE(listed) << d->nameFilters().join(';').toStdString();
                open = ChooseInFileDialog(d, saved.filename().string());
            });
            road.load();
            QApplication::processEvents();
            EXPECT_TRUE(open.took);
            if (road.shown) {
                EXPECT_EQ(road.shown(), "v1.5");
            }
        }
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages[0];
    }

    // The template so saved is one of the open-chart dialog's and of the backup's.
    TfrmOpenChart open_chart(main_.get());
    open_chart.show();
    QApplication::processEvents();
    auto* templates = open_chart.findChild<QListWidget*>("templateList");
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->findItems("v1.5.tpl", Qt::MatchExactly).size(), 1);
    open_chart.hide();
    bool backed_up = false;
    for (const TBackupItem& item : SelectBackupFiles()) backed_up |= fs::path(item.file).filename() == "v1.5.tpl";
    EXPECT_TRUE(backed_up);
}

}  // namespace save_dialogs_walk_test
