#include "core/ui/log_form.h"

#include "core/ini_access.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

class LogForm : public ::testing::Test, protected TTestBase {
protected:
    // `main` as the program's main window, nearly as large as the screen.
    static void ShowMainWindow(QMainWindow& main) {
        main.setWindowTitle("QV6");
        main.setCentralWidget(new QWidget);
        main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(10, 10, -10, -10));
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    static QTextEdit* Text(TLogForm& f) { return f.findChild<QTextEdit*>("LogText"); }
    // The colour and text of each line as shown.
    static std::vector<std::pair<QColor, QString>> Lines(TLogForm& f) {
        std::vector<std::pair<QColor, QString>> out;
        const QTextDocument* doc = Text(f)->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty()) out.emplace_back(b.begin().fragment().charFormat().foreground().color(), b.text());
        return out;
    }
};

TEST_F(LogForm, LevelsHaveTheirColoursAndOnlyNoticesShowTheWindow) {
    struct Case { int level; QColor colour; bool shows; };
    const Case cases[] = {
        {kLogError, QColor(255, 0, 0), true},
        {kLogWarning, QColor(0, 0, 0), true},
        {kLogInfo, QColor(0, 0, 0), true},
        {kLogDebug, QColor(128, 0, 0), false},
        {kLogTrace, QColor(192, 192, 192), false},
    };
    TLogForm form(QStringList{"QV6", "debug"});
    ASSERT_TRUE(form.DebugMode());
    EXPECT_EQ(form.windowTitle(), "QV Log");
    for (const auto& c : cases) {
        form.hide();
        switch (c.level) {
            case kLogError: form.LogError("line"); break;
            case kLogWarning: form.LogWarning("line"); break;
            case kLogInfo: form.LogInfo("line"); break;
            case kLogDebug: form.LogDebug("line"); break;
            default: form.LogTrace("line"); break;
        }
        const auto lines = Lines(form);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().first, c.colour) << "level " << c.level;
        EXPECT_TRUE(lines.back().second.endsWith("\tline")) << lines.back().second.toStdString();
        EXPECT_GT(lines.back().second.indexOf('\t'), 0) << "a date and time come first";
        EXPECT_EQ(form.isVisible(), c.shows) << "level " << c.level;
    }
}

// A notice that arrives while the user is in a dialog: the log opens over the
// main window where it covers none of the dialog's buttons, stays on top, and
// shows its long line whole (the file name at its end in sight, no scrolling).
TEST_F(LogForm, OpensOverTheMainWindowClearOfADialogsButtonsAndShowsALongLineWhole) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    ShowMainWindow(main);
    if (HasFatalFailure()) return;
    // A dialog over the main window's bottom right corner, its Cancel there.
    QDialog dialog(&main);
    dialog.setWindowTitle("Load a Data File");
    auto* cancel = new QPushButton("Cancel", &dialog);
    dialog.resize(300, 200);
    cancel->setGeometry(200, 160, 90, 30);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.move(main.geometry().right() - dialog.frameGeometry().width() - 5,
                main.geometry().bottom() - dialog.frameGeometry().height() - 5);
    QApplication::processEvents();
    const QRect button(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());

    TLogForm form(QStringList{"QV6"});
    const std::string file = "/home/user/QV/data/Futures/Daily/SOME_VERY_LONG_MARKET_NAME_FOR_A_LONG_LINE.DAT";
    form.LogError("Unable to open file. It may be missing or corrupted " + file);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    const QRect frame = form.frameGeometry();
    EXPECT_TRUE(main.frameGeometry().intersects(frame)) << "over the main window";
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_FALSE(frame.intersects(button)) << "over the dialog's Cancel";
    EXPECT_TRUE(form.StaysOnTop());
    EXPECT_EQ(Text(form)->horizontalScrollBar()->maximum(), 0) << "the line runs past the window";
    const QTextBlock last = Text(form)->document()->lastBlock();
    EXPECT_TRUE(last.text().endsWith(QString::fromStdString(file)));
    EXPECT_GT(last.layout()->lineCount(), 1) << "the long line wraps";
}

// A notice that arrives while the user works in a window of the program
// other than the main window (a scan): the log opens where it covers none of
// that window where there is such a place, not only clear of its buttons; and
// closed by its own Close button once the user went into it, it gives the
// keyboard back to that window, not to the main window over it.
TEST_F(LogForm, OpensClearOfTheWindowTheUserIsInAndGivesItTheKeyboardBack) {
    QMainWindow main;
    ShowMainWindow(main);
    if (HasFatalFailure()) return;
    // The scan at the work area's bottom right, its button at its top right:
    // the log's first places cover its body, clear of the button.
    QWidget scan(&main, Qt::Window);
    scan.setWindowTitle("QV EOW Scanner");
    auto* start = new QPushButton("Start", &scan);
    scan.resize(main.width() / 3, main.height() / 2);
    start->setGeometry(scan.width() - 70, 5, 60, 25);
    scan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scan));
    const QRect area(main.centralWidget()->mapToGlobal(QPoint(0, 0)), main.centralWidget()->size());
    scan.move(area.right() - scan.frameGeometry().width() + 1, area.bottom() - scan.frameGeometry().height() + 1);
    ASSERT_TRUE(ActivateForKeys(&scan));

    TLogForm form(QStringList{"QV6"});
    form.LogError("The scan could not read a chart");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    EXPECT_FALSE(form.frameGeometry().intersects(scan.frameGeometry())) << "over the scan";

    ASSERT_TRUE(ActivateForKeys(&form));
    QTest::mouseClick(form.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(WaitFor([&scan] { return QApplication::activeWindow() == &scan; }))
        << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
}

TEST_F(LogForm, WithoutDebugTheDebugLevelsChangeNothing) {
    TLogForm form(QStringList{"QV6", "DEBUGGING"});
    EXPECT_FALSE(form.DebugMode());
    for (int i = 0; i < 501; ++i) form.AddLine(kLogInfo, "x", false);
    form.LogDebug("d");
    form.LogTrace("t");
    EXPECT_EQ(form.LineCount(), 501) << "no debug line, and no clearing by them";
    EXPECT_FALSE(form.isVisible());
}

TEST_F(LogForm, MoreThanFiveHundredLinesAreClearedWhole) {
    TLogForm form(QStringList{"QV6"});
    for (int i = 0; i < 500; ++i) form.AddLine(kLogInfo, "x", false);
    form.AddLine(kLogInfo, "x", false);
    EXPECT_EQ(form.LineCount(), 501);
    form.LogError("after");
    EXPECT_EQ(form.LineCount(), 1);
    ASSERT_EQ(Lines(form).size(), 1u);
    EXPECT_TRUE(Lines(form)[0].second.endsWith("\tafter"));
}

TEST_F(LogForm, CommandsFollowWhatTheLogHolds) {
    TLogForm form(QStringList{"QV6"});
    EXPECT_FALSE(form.ClearLogAction.isEnabled());
    EXPECT_FALSE(form.CopyAction.isEnabled());
    form.LogWarning("to copy");
    EXPECT_TRUE(form.ClearLogAction.isEnabled());
    EXPECT_FALSE(form.CopyAction.isEnabled());
    Text(form)->selectAll();
    EXPECT_TRUE(form.CopyAction.isEnabled());
    QTest::mouseClick(form.findChild<QPushButton*>("ClearButton"), Qt::LeftButton);
    EXPECT_EQ(form.LineCount(), 0);
    EXPECT_FALSE(form.ClearLogAction.isEnabled());
    form.LogWarning("again");
    ASSERT_TRUE(form.isVisible());
    QTest::mouseClick(form.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.LineCount(), 1) << "closing only hides";
}

TEST_F(LogForm, StayOnTopIsReadAndThePinWritesIt) {
    {
        TLogForm form(QStringList{"QV6"});  // no [log] stayOnTop: stay on top
        EXPECT_TRUE(form.StaysOnTop());
        EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
        auto* pin = form.findChild<QToolButton*>("PinButton");
        EXPECT_TRUE(pin->isChecked());
        QTest::mouseClick(pin, Qt::LeftButton);
        EXPECT_FALSE(form.StaysOnTop());
        EXPECT_FALSE(pin->isChecked());
        EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    }
    EXPECT_EQ(ReadIniString("QV.INI", "log", "stayOnTop", ""), "0");
    TLogForm again(QStringList{"QV6"});
    EXPECT_FALSE(again.StaysOnTop());
}

}  // namespace
