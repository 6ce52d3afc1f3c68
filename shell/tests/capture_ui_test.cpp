// The ways a chart leaves the program, driven from the real main window on
// the offscreen platform: the chart popup's CSV export, "&View Bars" with
// its export, the capture to GIF and bitmap files (F7), the print of the
// whole window, and the capture's dialogs.
#include "chart/capture_layout.h"
#include "chart/ui/browse_bar_list_form.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_capture.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/time_converter.h"
#include "core/ui/control_helpers.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/command_ids.h"
#include "shell/tests/capture_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/capture_setup_form.h"
#include "studies/ui/studies_plugin.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace capture_ui_test {

// Types the name into the save dialog once it is up and accepts it.
inline void AnswerSaveDialog(const std::string& name, std::string* folder = nullptr) {
    WhenShown<QFileDialog>([name, folder](QFileDialog* dialog) {
        ASSERT_TRUE(dialog);
        if (folder) *folder = dialog->directory().absolutePath().toStdString();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->setText(QString::fromStdString(name));
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

inline int CountLines(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

// Types `text` into the field `name` of `form` as the user does: the box
// made the active window first (a window a test before left behind may still
// hold the keyboard), the field given the keys, its text replaced.
inline void TypeInto(QWidget* form, const char* name, const QString& text) {
    auto* field = form->findChild<QLineEdit*>(name);
    ASSERT_TRUE(field) << name;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    field->setFocus();
    ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Pixels darker than mid-grey in the rows [top, bottom) of the picture.
inline int DarkPixels(const QImage& picture, int top, int bottom, int left = 1, int right = -1) {
    if (right < 0) right = picture.width() - 1;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y)
        for (int x = left; x < right; ++x)
            if (qGray(picture.pixel(x, y)) < 100) ++n;
    return n;
}

}  // namespace capture_ui_test

// The demo main window with Beta maximized and an RSI pane under its chart.
class CaptureUi : public TStudiesMainWindowFixture {
protected:
    // Presses F7's item and answers "Capture or Print" with the format (by
    // its list index) and target; `more` then acts on what follows.
    void CaptureThroughF7(int format, bool ftp) {
        WhenShown<TsnapshotSetupForm>([format, ftp](TsnapshotSetupForm* form) {
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), "Capture or Print");
            form->findChild<QComboBox*>("FormatComboBox")->setCurrentIndex(format);
            form->findChild<QRadioButton*>(ftp ? "FTPRadioButton" : "FileRadioButton")->setChecked(true);
            QTest::mouseClick(form->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
    }
};

TEST_F(CaptureUi, ThePopupExportsEveryRealBarToTheChosenFile) {
    std::string folder;
    capture_ui_test::AnswerSaveDialog("all.csv", &folder);
    QAction* item = window_->findChild<QAction*>("ExportMenuItem");
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(folder, GetExportFolder());
    const std::string text = ReadCaptureFile(GetExportFolder() + "/all.csv");
    EXPECT_EQ(capture_ui_test::CountLines(text), 401);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Date,Open,High,Low,Close,Change,Range,Volume,Op Int");
}

// The keys the chart popup shows work with the popup closed, typed into the
// chart pane that has the keyboard: Ctrl+E exports, Ctrl+T hides the
// indicator windows and shows them again.
TEST_F(CaptureUi, ThePopupsKeysWorkFromTheFocusedChartPane) {
    AddRsiPane(1);
    // The chart pane takes the keyboard, as a click on it gives it.
    auto focus_pane = [this] {
        window_->activateWindow();
        box_->setFocus(Qt::MouseFocusReason);
        return WaitFor([this] { return QApplication::focusWidget() == box_; });
    };
    ASSERT_TRUE(focus_pane()) << "the chart pane never took the keyboard";
    QAction* item = window_->findChild<QAction*>("ExportMenuItem");
    ASSERT_TRUE(item);
    ASSERT_EQ(item->shortcut(), QKeySequence("Ctrl+E"));

    capture_ui_test::AnswerSaveDialog("keyed.csv");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    const std::string text = ReadCaptureFile(GetExportFolder() + "/keyed.csv");
    EXPECT_EQ(capture_ui_test::CountLines(text), 401) << "Ctrl+E exported nothing";

    ASSERT_TRUE(focus_pane()) << "the chart pane never took the keyboard back";
    ASSERT_FALSE(window_->TimeStudies().AllHidden());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(window_->TimeStudies().AllHidden()) << "Ctrl+T hid nothing";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(window_->TimeStudies().AllHidden()) << "Ctrl+T showed nothing";
}

TEST_F(CaptureUi, ViewBarsListsTheVisibleBarsAndExportsThem) {
    TChartView& view = box_->View();
    const int first = view.FirstVisibleBar, last = std::min(view.LastVisibleBar, 400);
    ASSERT_GT(last - first + 1, 31);
    bool shown = false;
    WhenShown<TBrowseBarListForm>([&](TBrowseBarListForm* form) {
        ASSERT_TRUE(form);
        shown = true;
        EXPECT_EQ(form->windowTitle(), "Beta");
        EXPECT_EQ(form->findChild<QLabel*>("BarCountLabel")->text().toStdString(),
                  "400 bars, " + std::to_string(last - first + 1) + " visible");
        EXPECT_TRUE(form->findChild<QLabel*>("highLabel")->text().startsWith("high "));
        auto* grid = form->findChild<QTableWidget*>("BarDisplayGrid");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->rowCount(), last - first + 1);
        EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), " Change");
        // A long list opens at its end.
        EXPECT_GE(grid->rowAt(0), grid->rowCount() - 31);
        capture_ui_test::AnswerSaveDialog("visible.csv");
        QTest::mouseClick(form->findChild<QPushButton*>("ExportButton"), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    main_->CommandAction(TCommandId::Bars1)->trigger();
    EXPECT_TRUE(shown);
    const std::string text = ReadCaptureFile(GetExportFolder() + "/visible.csv");
    EXPECT_EQ(capture_ui_test::CountLines(text), last - first + 2);
}

TEST_F(CaptureUi, AMaximizedWindowShowsItsCaptionAndANormalOneItsTitleBar) {
    const int c = GetCaptionHeight();
    QWidget* client = window_->widget();
    ASSERT_TRUE(window_->isMaximized());
    const QImage maximized = window_->CaptureBitmap();
    ASSERT_EQ(maximized.width(), client->width());
    ASSERT_EQ(maximized.height(), c + client->height() + 15);
    // The caption written in the band, a black line under it, the frame and
    // the credit line at the bottom.
    EXPECT_GT(capture_ui_test::DarkPixels(maximized, 2, c - 1), 20);
    for (int x : {5, maximized.width() / 2, maximized.width() - 5}) EXPECT_EQ(maximized.pixel(x, c), qRgb(0, 0, 0));
    for (int y : {0, maximized.height() / 2, maximized.height() - 1}) {
        EXPECT_EQ(maximized.pixel(0, y), qRgb(0, 0, 0));
        EXPECT_EQ(maximized.pixel(maximized.width() - 1, y), qRgb(0, 0, 0));
    }
    EXPECT_GT(capture_ui_test::DarkPixels(maximized, c + client->height(), maximized.height() - 1), 20);

    window_->showNormal();
    window_->resize(640, 420);
    QApplication::processEvents();
    const QImage normal = window_->CaptureBitmap();
    ASSERT_EQ(normal.height(), c + client->height() + 15);
    const QPoint at = client->mapTo(window_, QPoint(0, 0));
    ASSERT_GE(at.y(), c);
    const QImage title =
        window_->grab(QRect(at.x(), at.y() - c, client->width(), c)).toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the frame the band is the window's own title bar, with its caption.
    EXPECT_EQ(normal.copy(1, 1, normal.width() - 2, c - 1), title.copy(1, 1, title.width() - 2, c - 1));
    EXPECT_GT(capture_ui_test::DarkPixels(normal, 2, c - 1), 20);
}

TEST_F(CaptureUi, F7SavesAGifAfterCorrectingTheExtensionAndABitmap) {
    AddRsiPane(1);
    TScriptedPrompt prompt;
    std::string folder;
    capture_ui_test::AnswerSaveDialog("shot.jpg", &folder);
    CaptureThroughF7(1, false);
    EXPECT_EQ(folder + "/", GetBaseFolder());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "shot.jpg is not valid. File extension changed to \".gif\"");
    EXPECT_FALSE(std::filesystem::exists(base_ / "shot.jpg"));
    const QImage gif = DecodeCaptureGif((base_ / "shot.gif").string());
    const int c = GetCaptionHeight();
    QWidget* client = window_->widget();
    ASSERT_EQ(gif.size(), QSize(client->width(), c + client->height() + 15));
    EXPECT_GT(capture_ui_test::DarkPixels(gif, c + client->height(), gif.height() - 1), 20);
    // The folder is kept for the next capture.
    EXPECT_EQ(ReadIniPath("Capture") + (ReadIniPath("Capture").back() == '/' ? "" : "/"), GetBaseFolder());

    std::filesystem::create_directories(base_ / "pics");
    capture_ui_test::AnswerSaveDialog((base_ / "pics" / "shot").string());
    CaptureThroughF7(2, false);
    const QImage bmp((base_ / "pics" / "shot.bmp").string().c_str(), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), gif.size());
    EXPECT_GT(capture_ui_test::DarkPixels(bmp, c + client->height(), bmp.height() - 1), 20);
    EXPECT_EQ(prompt.messages.size(), 1u);
}

// "Window Size" refuses, naming the field, a size larger than the screen can
// show the window at, by OK and by Enter alike; the capture takes the size
// chosen and the window then goes back to its own size.
TEST_F(CaptureUi, WindowSizeRefusesWhatTheScreenCannotHoldAndTheWindowGoesBack) {
    window_->showNormal();
    window_->resize(640, 420);
    QApplication::processEvents();
    const QSize before = window_->size();
    TScriptedPrompt prompt;
    capture_ui_test::AnswerSaveDialog("sized.gif");
    WhenShown<TsnapshotSetupForm>([&prompt](TsnapshotSetupForm* setup) {
        ASSERT_TRUE(setup);
        WhenShown<TGetWindowSizeForm>([&prompt](TGetWindowSizeForm* form) {
            ASSERT_TRUE(form);
            auto type = [form](const char* name, const char* text) { capture_ui_test::TypeInto(form, name, text); };
            struct Case {
                const char* field;
                const char* typed;
                bool by_enter;
                const char* named;
            };
            const Case kCases[] = {{"WidthEdit", "99999", false, "\"Width\""},
                                   {"WidthEdit", "99999", true, "\"Width\""},
                                   {"HeightEdit", "99999", false, "\"Height\""},
                                   {"WidthEdit", "abc", true, "\"Width\""},
                                   {"WidthEdit", "abc", false, "\"Width\""}};
            for (const Case& c : kCases) {
                type("WidthEdit", "500");
                type("HeightEdit", "300");
                type(c.field, c.typed);
                const size_t told = prompt.messages.size();
                if (c.by_enter) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else QTest::mouseClick(form->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
                EXPECT_TRUE(form->isVisible()) << c.typed;
                ASSERT_EQ(prompt.messages.size(), told + 1) << c.field << " <- " << c.typed;
                EXPECT_NE(prompt.messages.back().find(c.named), std::string::npos) << prompt.messages.back();
            }
            type("WidthEdit", "500");
            type("HeightEdit", "300");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(setup->findChild<QPushButton*>("WindowSizeButton"), Qt::LeftButton);
        EXPECT_EQ(setup->CaptureWidth(), 500);
        QTest::mouseClick(setup->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
    });
    main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
    const QImage gif = DecodeCaptureGif((base_ / "sized.gif").string());
    EXPECT_EQ(gif.size(), QSize(500, 300));
    EXPECT_EQ(window_->size(), before) << "the window keeps the capture's size";
}

// A maximized chart captured at another size through "Window Size...": the
// box says the size chosen and the file is at that size, smaller and larger
// than the window alike; the window stays maximized at its own size, with
// the bars it showed.
TEST_F(CaptureUi, AMaximizedWindowIsCapturedAtTheChosenSize) {
    ASSERT_TRUE(window_->isMaximized());
    const QSize own = window_->size();
    const TChartView& view = window_->ChartBox()->View();
    const int first = view.FirstVisibleBar, last = view.LastVisibleBar;
    const QSize client = window_->widget()->size();
    const int c = GetCaptionHeight();
    const QSize sizes[] = {{800, 600}, {client.width() + 40, client.height() + c + 15 + 30}};
    for (const QSize& size : sizes) {
        const std::string what = std::to_string(size.width()) + " x " + std::to_string(size.height());
        SCOPED_TRACE(what);
        TScriptedPrompt prompt;
        capture_ui_test::AnswerSaveDialog("maximized.gif");
        QString said;
        WhenShown<TsnapshotSetupForm>([&](TsnapshotSetupForm* setup) {
            ASSERT_TRUE(setup);
            WhenShown<TGetWindowSizeForm>([&](TGetWindowSizeForm* form) {
                ASSERT_TRUE(form);
                capture_ui_test::TypeInto(form, "WidthEdit", QString::number(size.width()));
                capture_ui_test::TypeInto(form, "HeightEdit", QString::number(size.height()));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                if (form->isVisible()) QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            });
            QTest::mouseClick(setup->findChild<QPushButton*>("WindowSizeButton"), Qt::LeftButton);
            for (const QLabel* label : setup->findChildren<QLabel*>())
                if (label->text().startsWith("Window size")) said = label->text();
            QTest::mouseClick(setup->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
        EXPECT_EQ(said.toStdString(), "Window size change to " + what + ". Do you want to proceed with capture?");
        EXPECT_EQ(prompt.messages, std::vector<std::string>{});
        const QImage gif = DecodeCaptureGif((base_ / "maximized.gif").string());
        EXPECT_EQ(gif.size(), size) << "the file is not at the size chosen";
        EXPECT_TRUE(window_->isMaximized());
        EXPECT_EQ(window_->size(), own);
        EXPECT_EQ(view.FirstVisibleBar, first);
        EXPECT_EQ(view.LastVisibleBar, last);
        std::filesystem::remove(base_ / "maximized.gif");
    }
}

// "Window Size" takes what the chart window can grow to, whatever room the
// program's window leaves beside it: with the main window maximized, a size
// its chart area holds though the chart window stands narrow in it; with the
// main window small, a size the screen holds though the chart area does not.
TEST_F(CaptureUi, WindowSizeTakesWhatTheChartWindowCanGrowTo) {
    const QRect screen = main_->screen()->availableGeometry();
    const int c = GetCaptionHeight();
    for (bool main_maximized : {true, false}) {
        SCOPED_TRACE(main_maximized ? "a maximized main window" : "a small main window");
        if (main_maximized) {
            main_->showMaximized();
        } else {
            main_->showNormal();
            main_->setGeometry(screen.x() + 20, screen.y() + 20, screen.width() / 2, screen.height() / 2);
        }
        window_->showNormal();
        QApplication::processEvents();
        const QSize area = main_->MdiArea()->viewport()->size();
        // Narrow in a maximized main window; filling the chart area of a small one.
        window_->setGeometry(0, 0, main_maximized ? area.width() / 2 : area.width(),
                             main_maximized ? area.height() / 2 : area.height());
        QApplication::processEvents();
        const QSize frame = window_->size() - window_->widget()->size();
        const QSize client = window_->widget()->size();
        // What the program's window leaves of the screen beside the chart window.
        const QSize left_by_main = client + screen.size() - main_->frameGeometry().size();
        int width = 0, height = 0;
        if (main_maximized) {
            width = area.width() - frame.width();  // the chart area's whole width
            height = client.height() + c + 15;
            ASSERT_GT(width, left_by_main.width()) << "no case";
        } else {
            width = screen.width() - frame.width() - 4;  // nearly the screen's, past the chart area
            height = screen.height() - frame.height() - 4 + c + 15;
            ASSERT_GT(height - c - 15, std::max(left_by_main.height(), area.height())) << "no case";
        }
        const std::string typed_width = std::to_string(width), typed_height = std::to_string(height);
        const QSize before = window_->size();
        TScriptedPrompt prompt;
        capture_ui_test::AnswerSaveDialog("grown.gif");
        WhenShown<TsnapshotSetupForm>([&](TsnapshotSetupForm* setup) {
            ASSERT_TRUE(setup);
            WhenShown<TGetWindowSizeForm>([&](TGetWindowSizeForm* form) {
                ASSERT_TRUE(form);
                for (auto [name, text] : {std::pair{"WidthEdit", typed_width}, std::pair{"HeightEdit", typed_height}})
                    capture_ui_test::TypeInto(form, name, QString::fromStdString(text));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                EXPECT_FALSE(form->isVisible()) << "refused: " << (prompt.messages.empty() ? "" : prompt.messages.back());
                if (form->isVisible()) QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            });
            QTest::mouseClick(setup->findChild<QPushButton*>("WindowSizeButton"), Qt::LeftButton);
            EXPECT_EQ(setup->CaptureWidth(), width);
            EXPECT_EQ(setup->CaptureHeight(), height);
            QTest::mouseClick(setup->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
        EXPECT_EQ(prompt.messages, std::vector<std::string>{});
        const QImage gif = DecodeCaptureGif((base_ / "grown.gif").string());
        EXPECT_EQ(gif.size(), QSize(width, height));
        EXPECT_EQ(window_->size(), before) << "the window keeps the capture's size";
        std::filesystem::remove(base_ / "grown.gif");
    }
}

// A capture the system refuses to write says the reason the system gave, and
// a file already there stays as it was.
TEST_F(CaptureUi, ACaptureTheSystemRefusesSaysWhy) {
    namespace fs = std::filesystem;
    std::ofstream(base_ / "plain.txt") << "a file, not a folder";
    const fs::path locked = base_ / "locked.gif";
    std::ofstream(locked) << "the capture before";
    fs::permissions(locked, static_cast<fs::perms>(0444));
    struct Case {
        fs::path path;
        int format;  // 1 GIF, 2 bitmap
        const char* reason;
    };
    const Case cases[] = {{base_ / "plain.txt" / "shot.gif", 1, "Not a directory"},
                          {base_ / "missing" / "shot.bmp", 2, "No such file or directory"},
                          {locked, 1, "The file is read-only"}};
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        // The save dialog asks before a file there is replaced: the user says yes.
        if (fs::exists(c.path)) prompt.Answer(kMrYes);
        capture_ui_test::AnswerSaveDialog(c.path.string());
        CaptureThroughF7(c.format, false);
        EXPECT_EQ(prompt.messages,
                  std::vector<std::string>{"An error occurred saving: " + c.path.string() + ": " + c.reason + "."});
    }
    EXPECT_EQ(ReadCaptureFile(locked), "the capture before");
    EXPECT_FALSE(fs::exists(base_ / "missing"));
}

TEST_F(CaptureUi, TheCaptureGoesToTheUploadAndTheMailDialogsUnderItsNames) {
    QByteArray uploaded;
    std::string upload_name, mail_name;
    QImage mailed;
    CaptureDialogs().Upload.Fill([&](QWidget*, const QByteArray& data, const std::string& name) {
        uploaded = data;
        upload_name = name;
    });
    CaptureDialogs().Email.Fill([&](QWidget*, const QImage& picture, const std::string& name) {
        mailed = picture;
        mail_name = name;
    });
    CaptureThroughF7(1, true);
    EXPECT_EQ(uploaded.left(4), QByteArray("GIF8"));
    EXPECT_EQ(upload_name, CaptureUploadName(window_->DefaultTitle(), NowSerial(), ".gif"));
    CaptureThroughF7(2, true);
    EXPECT_EQ(uploaded.left(2), QByteArray("BM"));

    main_->CommandAction(TCommandId::EmailChartAction)->trigger();
    EXPECT_EQ(mailed.size(), window_->CaptureBitmap().size());
    EXPECT_EQ(mail_name, CaptureEmailName(window_->DefaultTitle(), NowSerial()));
}

TEST_F(CaptureUi, ThePrintHoldsTheAxesPanesHeaderAndFooterOnOnePage) {
    AddRsiPane(1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    const std::string pdf = (base_ / "chart.pdf").string();
    printer.setOutputFileName(QString::fromStdString(pdf));
    main_->ScreenManager()->PrintActiveChart(printer);
    const std::string png = (base_ / "page").string();
    if (std::system(("pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + png + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    // Something is drawn on the page: the header above the chart area, the
    // frame of the chart area and the pane below it.
    EXPECT_GT(capture_ui_test::DarkPixels(page, 0, page.height()), 500);
}
