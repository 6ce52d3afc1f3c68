// Tests of the file dialogs: the filters they show, and a file picked,
// typed or cancelled as the user does it.
#include "core/ui/file_dialogs.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace {

class FileDialogs : public ::testing::Test, protected TTestBase {
protected:
    FileDialogs() {
        std::filesystem::create_directories(root_ / "Groups");
        std::ofstream(root_ / "Groups" / "Week.qvw") << "<w/>";
    }
    std::string Folder() const { return (root_ / "Groups").string(); }
};

TEST(FileDialogFilters, PairsBecomeDescriptionsWithTheirPatterns) {
    const struct { const char* filter; QStringList want; } cases[] = {
        {"Workspaces|*.qvw", {"Workspaces (*.qvw)"}},
        {"Workspaces (*.qvw)|*.qvw|All files (*.*)|*.*", {"Workspaces (*.qvw)", "All files (*)"}},
        {"Date files|*.geo;*.hel; *.txt", {"Date files (*.geo *.hel *.txt)"}},
        {"Charts (daily)|*.csv", {"Charts (daily) (*.csv)"}},
        {"|*.tpl", {"*.tpl (*.tpl)"}},
        {"Nothing|", {"Nothing (*)"}},
        {"", {}},
        {"Dangling", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FileDialogNameFilters(c.filter), c.want) << c.filter;
}

TEST_F(FileDialogs, OpenGivesTheChosenFileOrNothingWhenCancelled) {
    QStringList filters;
    QString folder;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->clear();
        QTest::keyClicks(name, "Week.qvw");
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::string chosen = BrowseOpenFile(nullptr, Folder(), "Workspaces|*.qvw|All files|*.*", "qvw", "");
    EXPECT_EQ(chosen, (root_ / "Groups" / "Week.qvw").string());
    EXPECT_EQ(filters, (QStringList{"Workspaces (*.qvw)", "All files (*)"}));
    EXPECT_EQ(folder.toStdString(), Folder());

    WhenModalShown([](QWidget* w) {
        auto* box = w->findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(BrowseOpenFile(nullptr, Folder(), "Workspaces|*.qvw", "qvw", "Week.qvw"), "");
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndDoesNotAskAboutReplacing) {
    WhenModalShown([](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        QTest::keyClicks(name, "Month");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Workspaces|*.qvw", ".qvw", ""),
              (root_ / "Groups" / "Month.qvw").string());

    // An existing name comes back at once: the caller asks about replacing.
    WhenModalShown([](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Workspaces|*.qvw", "qvw", "Week.qvw"),
              (root_ / "Groups" / "Week.qvw").string());
}

}  // namespace
