// The portfolio manager on a base laid out by the run command, as the
// charting program starts it in alert-scan mode: the alert scanner lists
// the sample formulas of "DailyScan.xml" in their groups and scans the demo
// portfolio with them. In the scan's results, an export that cannot write
// its file tells why through the program's application object, and the
// results stay on the screen.
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/tests/run_command_base.h"
#include "core/ui/tests/qt_test_support.h"
#include "portfolio/ui/portfolio_main_form.h"
#include "portfolio/ui/scan_results_form.h"
#include "portfolio/ui/set_studies_form.h"
#include "portfolio/ui/trade_scanner.h"
#include "portfolio/ui/portfolio_entries.h"

#include <QDate>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fresh_base_scanner_ui_test {

namespace fs = std::filesystem;


class FreshBaseScanner : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        base_ = fs::temp_directory_path() / ("qv_fresh_scanner_" + std::to_string(::getpid()));
        std::string log;
        ASSERT_TRUE(UseFreshRunCommandBase(base_, log)) << log;
        InstallTradeScanner();
    }
    void TearDown() override {
        TradeScannerEntry() = nullptr;
        UseExeFolder("");
        fs::remove_all(base_);
    }
    static void Press(QWidget* form, const char* name) {
        auto* b = form->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    fs::path base_;
    TScriptedPrompt prompt_;
};

TEST_F(FreshBaseScanner, TheAlertScannerListsTheSampleFormulasAndScansTheDemoPortfolio) {
    // Qt keeps what the failed export's unwound frames held while its windows live.
    TUnwindThroughQt unwinding;
    TFolimarProgram program({"chan", "ALERTSCAN"});
    int quits = 0;
    program.quit = [&quits] { ++quits; };
    QString title;
    QStringList daily;
    std::vector<std::string> alerts;
    int result_rows = 0;
    std::string export_message;
    bool results_stayed = false;
    int rows_after_export = -1;
    const fs::path blocker = base_ / "not a folder";
    std::ofstream(blocker) << "a file where the export looks for a folder";

    WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TfrmSetStudies*>(w);
        ASSERT_TRUE(form);
        title = form->windowTitle();
        auto* list = form->findChild<QListWidget*>("DailyList");
        for (int i = 0; i < list->count(); ++i) daily << list->item(i)->text();
        Press(form, "AllButton");
        // The demo's last bar.
        form->SetScanDate(QDate(2026, 12, 11));
        WhenShown<TfrmScanResults>([&](TfrmScanResults* results) {
            ASSERT_TRUE(results);
            const TStringTable& t = results->Results().Table();
            result_rows = t.RowCount() - 1;
            for (int row = 1; row < t.RowCount(); ++row) alerts.push_back(t.Cell(2, row));
            // Export into a "folder" that is a file: the file cannot be written.
            WhenModalShown([&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                ASSERT_TRUE(dialog);
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                name->setText(QString::fromStdString((blocker / "hits.csv").string()));
                QTest::keyClick(name, Qt::Key_Return);
            });
            const size_t told = prompt_.messages.size();
            Press(results, "ExportButton");
            if (prompt_.messages.size() > told) export_message = prompt_.messages.back();
            QApplication::processEvents();
            results_stayed = results->isVisible();
            rows_after_export = results->Results().Table().RowCount() - 1;
            Press(results, "CloseButton");
        }, 3 * kTestWaitMs);   // the scan runs first: minutes under a loaded sanitizer build
        Press(form, "ScanButton");
        form->close();
    });
    ASSERT_TRUE(program.Start());
    // The scanner runs in the event loop; the program ends with it.
    WaitFor([&] { return quits != 0; }, 4 * kTestWaitMs);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(title, "QV Alert Scanner - Portfolio - [Demo]");
    EXPECT_GE(daily.size(), 8) << daily.join(" | ").toStdString();
    EXPECT_TRUE(daily.contains("New Highs")) << "a group is a heading";
    EXPECT_TRUE(daily.contains("    New 20-day high"));
    EXPECT_TRUE(daily.contains("Oscillators"));
    EXPECT_TRUE(daily.contains("    RSI crosses above 30"));
    EXPECT_GT(result_rows, 0) << "the sample formulas find something in the demo portfolio";
    int hits = 0;
    for (const std::string& a : alerts) {
        if (a.empty()) continue;
        ++hits;
        EXPECT_TRUE(daily.contains("    " + QString::fromStdString(a))) << a << ": a row names the formula that hit";
    }
    EXPECT_GT(hits, 0);
    EXPECT_NE(export_message.find("hits.csv"), std::string::npos) << export_message;
    EXPECT_TRUE(results_stayed);
    EXPECT_EQ(rows_after_export, result_rows) << "the results are not lost";
    EXPECT_FALSE(fs::exists(base_ / "Exports")) << "no second export folder";
}

}  // namespace fresh_base_scanner_ui_test
