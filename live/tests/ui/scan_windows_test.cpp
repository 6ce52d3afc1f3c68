// The scan windows alone: the paste's clipboard text and CSV file, a
// portfolio table that does not load, and the settings written on close.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_paste.h"
#include "live/ui/wave_scan_form.h"
#include "tools/string_table.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace scan_windows_test {

class ScanWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScanFileOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        SetScanFileOpener(nullptr);
        SetSpreadsheetMaker(nullptr);
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TTestBase base_;
    std::vector<std::string> opened;
};

TEST_F(ScanWindowsTest, PasteGoesToTheClipboardAndAnOpenedCsvFile) {
    TStringTable grid(2, 8);
    grid.SetCell(1, 0, "Monthly Osc");
    grid.SetCell(0, 1, "Gamma");
    grid.SetCell(4, 1, "5.0%");
    const std::string path = PasteGridToExcel(grid, {}, [](int, int) { return kScanWhite; }, "RocAndQVOscScan");
    EXPECT_EQ(path, (std::filesystem::path(GetExportFolder()) / "RocAndQVOscScan.csv").string());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "\tMonthly Osc\t\t\t\t\t\t\r\nGamma\t\t\t\t5.0%\t\t\t\r\n");
    EXPECT_EQ(ReadAll(path), ",Monthly Osc,,,,,,\r\nGamma,,,,5.0%,,,\r\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
}

TEST_F(ScanWindowsTest, TablesThatDoNotLoad) {
    TScriptedPrompt prompt;
    {
        TRocAndQVOscScanForm form;
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Unable to open portfolios");
        EXPECT_FALSE(form.findChild<QPushButton*>("ScanButton")->isEnabled());
        form.close();
    }
    // Nothing stored was read, so nothing is written over it.
    EXPECT_EQ(ReadMainIniInteger("ROCScan", "Barsback1", -7), -7);
    {
        TQVOscillatorWeeklytoDailyScanForm form;
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(prompt.messages.size(), 2u);
        EXPECT_EQ(prompt.messages[1], "Unable to open portfolios");
    }
    TWaveScanForm wave;
    wave.show();
    QApplication::processEvents();
    EXPECT_EQ(prompt.messages.size(), 2u) << "the end-of-wave scan falls back to the workspace";
    EXPECT_TRUE(wave.WorkspaceMode());
    EXPECT_FALSE(wave.findChild<QRadioButton*>("ByPortfolioButton")->isEnabled());
}

}  // namespace scan_windows_test
