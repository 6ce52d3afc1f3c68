// "ASCII Data File Setup" offscreen: what it shows when it opens, saving for
// a group or one file with the please-wait box, a failed save, and the
// settings it leaves in QV.INI [Portfolio] however it closes.
#include "portfolio/ui/ascii_setup_dialog.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_ini_file.h"
#include "core/scripted_prompt.h"
#include "core/ui/file_list_boxes.h"
#include "core/ui/tests/qt_test_support.h"
#include "portfolio/tests/portfolio_fixture.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_main_form.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ascii_setup_dialog_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the ASCII setup dialog with keys and clicks and checks what it leaves on disk: the layout
// file in the data folder, its copy in the base folder and the [Portfolio] settings. Most tests
// build the form directly over the folder D and read its public widgets. The last two open it
// through the installed entry, where the call blocks until a handler armed beforehand closes the
// dialog. That entry and the save wait outlive a test, so both tests put them back at the end.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AsciiSetupDialogTest : public ::testing::Test, public TTestBase {
protected:
    // The folder D lies inside data_, so a layout written to data_ is the one in D's parent. Base
    // classes are constructed before members, so root_ is ready when this body uses it.
    AsciiSetupDialogTest() : ini_("Portfolio", GetMainIniPath()) {
        data_ = root_ / "data";
        fs::create_directories(data_ / "D");
    }

    static std::string Read(const fs::path& path) { return ReadWhole(path); }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Types into a field as a user does: the text replaced by keys.
    static void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        // With the whole text selected, one Delete empties the field, so the keys that follow
        // replace the old value instead of joining it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // The text must match an entry exactly, since findText gives -1 otherwise. The assertion then
    // leaves this helper only: the calling test goes on with the combo unchanged.
    static void Pick(QComboBox* combo, const QString& text) {
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        combo->setCurrentIndex(at);
    }
    std::string Ini(const char* key) const { return ReadIniString("QV.INI", "Portfolio", key, "<none>"); }

    TScriptedPrompt prompt_;
    TQVIniFile ini_;
    fs::path data_;
};

TEST_F(AsciiSetupDialogTest, OpensWithTheListsTheSettingsAndTheParentsLayout) {
    // These settings must be there before the form is built. The layout below has no entry for the
    // high column, so 4 survives, while its cf = -5 displaces the price format 1/8 and shows as
    // 1/32.
    WriteIniString("QV.INI", "Portfolio", "ASCIIExtension", "csv");
    WriteIniString("QV.INI", "Portfolio", "ASCIIHigh", "4");
    WriteIniString("QV.INI", "Portfolio", "ASCIIPriceFormat", "1/8");
    // No layout in D, but its parent has one: it wins over the settings.
    Write(data_ / "txtinfo.inf", "delimit = ;\r\ndt = 2\r\ndtformat = DD_MM_CCYY\r\ncf = -5\r\n");
    // One file for each of two extensions, so the list holds a single, different name before and
    // after the extension is retyped.
    Write(data_ / "D" / "A.csv", "");
    Write(data_ / "D" / "B.txt", "");

    TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
    form.show();
    EXPECT_EQ(form.windowTitle(), "ASCII Data File Setup");
    EXPECT_EQ(form.cboPriceFormat->count(), 15);
    EXPECT_EQ(form.cboPriceFormat->maxVisibleItems(), 15);
    EXPECT_EQ(form.cboDateFormat->count(), 12);
    EXPECT_EQ(form.cboDateFormat->itemText(9), "MM/DD/CCYY");
    EXPECT_EQ(form.cboTimeFormat->count(), 4);
    EXPECT_EQ(form.cboDelimiter->count(), 3);
    EXPECT_TRUE(form.rbGroupOfFiles->isChecked());
    EXPECT_FALSE(form.lstFiles->isVisible());
    EXPECT_EQ(form.LayoutName(), "txtinfo");
    EXPECT_EQ(form.lblPath->text().toStdString(), (data_ / "D").string());

    EXPECT_EQ(form.edtExtension->text(), "csv");
    EXPECT_EQ(form.edtColumns[3]->text(), "4");          // from the settings
    EXPECT_EQ(form.edtColumns[0]->text(), "2");          // from the layout file
    EXPECT_EQ(form.cboDelimiter->currentText(), "Semicolon");
    EXPECT_EQ(form.cboDateFormat->currentText(), "DD/MM/CCYY");
    EXPECT_EQ(form.cboPriceFormat->currentText(), "1/32");
    EXPECT_EQ(form.cboTimeFormat->currentIndex(), -1);  // the setting "0" is no format
    EXPECT_TRUE(prompt_.messages.empty());

    // The file list follows the extension, and shows for a single file.
    form.rbSingleFile->click();
    EXPECT_TRUE(form.lstFiles->isVisible());
    ASSERT_EQ(form.lstFiles->count(), 1);
    EXPECT_EQ(form.lstFiles->item(0)->text(), "A.csv");
    EXPECT_EQ(form.LayoutName(), "A");  // the first file is selected
    // No Return is sent and the focus stays in the field, so the list has to follow the change of
    // text itself.
    Type(form.edtExtension, "txt");
    ASSERT_EQ(form.lstFiles->count(), 1);
    EXPECT_EQ(form.lstFiles->item(0)->text(), "B.txt");
    EXPECT_EQ(form.LayoutName(), "B");
    form.rbGroupOfFiles->click();
    EXPECT_EQ(form.LayoutName(), "txtinfo");
}

TEST_F(AsciiSetupDialogTest, GroupSaveWritesTheFolderAndTheBaseFileBehindThePleaseWaitBox) {
    TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
    // The wait must outlast the 10 ms timer below, or the box would be gone before the timer looks
    // for it.
    form.SetSaveWait(60ms);
    form.show();
    Type(form.edtSkip, "1");
    // The columns are indexed in the order of the layout file: dt, ti, op, hi, lo, cl, vol, oi.
    // Index 0 is therefore dt and index 5 is cl, as the expected text below shows.
    Type(form.edtColumns[0], "1");
    Type(form.edtColumns[5], "5");
    Pick(form.cboDelimiter, "Spaces");
    Pick(form.cboDateFormat, "MM/DD/CCYY");
    Pick(form.cboPriceFormat, "1/32");
    Type(form.edtExtension, "prn");

    bool box_seen = false;
    // Armed before the click because the click returns only when the save is over. The timer fires
    // from the event loop that runs during the wait.
    QTimer::singleShot(10, [&] {
        auto* box = form.findChild<QWidget*>("QVMessage");
        box_seen = box && box->isVisible() && !form.isEnabled();
        const auto labels = box ? box->findChildren<QLabel*>() : QList<QLabel*>{};
        bool text_seen = false;
        for (QLabel* l : labels) text_seen = text_seen || l->text() == "Saving ASCII Setup";
        EXPECT_TRUE(text_seen);
    });
    QTest::mouseClick(form.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(box_seen);
    // A null result means that the box is no longer a child of the form, which is more than being
    // hidden.
    EXPECT_EQ(form.findChild<QWidget*>("QVMessage"), nullptr);  // gone again
    EXPECT_TRUE(form.isEnabled());

    const std::string text = Read(data_ / "D" / "txtinfo.inf");
    EXPECT_EQ(text, Read(root_ / "txtinfo.dat"));
    // The file has its own spellings: Spaces becomes "_", the slashes of the date format become
    // underscores, and 1/32 becomes -5. Columns left alone are written as 0, and the time format
    // as HHMM although none was picked.
    EXPECT_EQ(text,
              "delimit  = _\r\nskip     = 1\r\ndt       = 1\r\nti       = 0\r\nop       = 0\r\n"
              "hi       = 0\r\nlo       = 0\r\ncl       = 5\r\nvol      = 0\r\noi       = 0\r\n"
              "dtformat = MM_DD_CCYY\r\ntiformat = HHMM\r\next      = prn\r\ncf       = -5\r\n");
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(AsciiSetupDialogTest, SingleFileWritesItsOwnLayoutOrWithoutAFileTheGroups) {
    TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
    form.SetSaveWait(0ms);
    form.show();
    form.rbSingleFile->click();
    EXPECT_EQ(form.lstFiles->count(), 0);
    form.cmdSave->click();
    EXPECT_TRUE(fs::exists(data_ / "D" / "txtinfo.inf"));  // no file selected: the group file

    Write(data_ / "D" / "IBM.txt", "");
    // Going to the parent and back makes the dialog read D again, so the file written after it
    // opened gets listed and selected.
    form.lstFolders->SetDirectory(QString::fromStdString(data_.string()));
    form.lstFolders->SetDirectory(QString::fromStdString((data_ / "D").string()));  // listed again
    ASSERT_EQ(form.lstFiles->count(), 1);
    EXPECT_EQ(form.LayoutName(), "IBM");
    form.cmdSave->click();
    // The copy in the base folder is called txtinfo.dat even when the layout itself is named after
    // a single file.
    EXPECT_EQ(Read(data_ / "D" / "IBM.inf"), Read(root_ / "txtinfo.dat"));
}

TEST_F(AsciiSetupDialogTest, AFailedSaveIsToldAfterTheWaitAndKeepsTheBaseFile) {
    // A folder of that name blocks the file for root as well, so this test needs no skip, unlike
    // one that relies on permissions.
    fs::create_directories(data_ / "D" / "txtinfo.inf");  // a folder where the file should go
    TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
    form.SetSaveWait(0ms);
    form.show();
    form.cmdSave->click();
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Cannot create file " + (data_ / "D" / "txtinfo.inf").string() + ": it is not a file");
    EXPECT_FALSE(fs::exists(root_ / "txtinfo.dat"));
}

TEST_F(AsciiSetupDialogTest, AnUnreadableLayoutIsToldAndTheSettingsShow) {
    if (::geteuid() == 0) GTEST_SKIP() << "every file is readable for root";
    Write(data_ / "D" / "txtinfo.inf", "dt = 9\r\n");
    // The file still exists, so it is found but cannot be opened.
    fs::permissions(data_ / "D" / "txtinfo.inf", fs::perms::none);
    TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
    // The form has not been shown yet: the message already comes while it is being constructed.
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "EFOpenError");
    EXPECT_EQ(form.edtColumns[0]->text(), "0");
}

TEST_F(AsciiSetupDialogTest, ClosingAnyWayRemembersTheControls) {
    for (const bool close_box : {false, true}) {
        TfrmASCII form(ini_, QString::fromStdString((data_ / "D").string()));
        form.show();
        form.rbSingleFile->click();
        // Each pass types another number, so the second cannot succeed on the value the first one
        // left in the ini file.
        Type(form.edtColumns[7], close_box ? "8" : "7");
        Type(form.edtExtension, "dat");
        Pick(form.cboTimeFormat, "HH:MM");
        if (close_box) form.close();
        else QTest::mouseClick(form.cmdClose, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(Ini("ASCIIFiles"), "Single");
        EXPECT_EQ(Ini("ASCIIOpenInt"), close_box ? "8" : "7");
        EXPECT_EQ(Ini("ASCIIExtension"), "dat");
        EXPECT_EQ(Ini("ASCIITimeFormat"), "HH:MM");
        // From here on come controls the test never touched. They are stored as well, the date
        // format as an empty text because nothing is selected in it.
        EXPECT_EQ(Ini("ASCIIDelimiter"), "Comma");
        EXPECT_EQ(Ini("ASCIIPriceFormat"), "0");
        EXPECT_EQ(Ini("ASCIIDateFormat"), "");
        EXPECT_EQ(Ini("ASCIISkip"), "0");
    }
}

TEST_F(AsciiSetupDialogTest, TheSlotShowsTheDialogModally) {
    InstallAsciiDataSetup();
    AsciiSetupSaveWait() = 0ms;
    QString title;
    // Must be armed before ShowAsciiDataSetup, which returns only after the click in here has
    // closed the dialog.
    WhenModalShown([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    });
    ShowAsciiDataSetup(nullptr);
    EXPECT_EQ(title, "ASCII Data File Setup");
    EXPECT_EQ(Ini("ASCIIFiles"), "Group");
    AsciiDataSetupEntry() = nullptr;
    AsciiSetupSaveWait() = 3000ms;
}

// As a user reaches it: the "Portfolio Manager" window's button and its
// Tools menu, over the folder the program runs in.
TEST(AsciiSetupFromTheMainWindow, ButtonAndMenuOpenTheDialogThatSavesAndRemembers) {
    TestApp();
    TScriptedPrompt prompt;
    portfolio_fixture::TInstallation inst;
    // The current folder belongs to the whole process and the dialog opens over it, so the old one
    // is kept and restored at the end.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(inst.data.string())));
    InstallAsciiDataSetup();
    AsciiSetupSaveWait() = 0ms;
    TfrmFolimar main(inst.db, inst.ini);
    main.show();

    std::string shown_date_format;
    WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TfrmASCII*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "ASCII Data File Setup");
        shown_date_format = form->cboDateFormat->currentText().toStdString();  // the folder's layout
        QTest::mouseClick(form->edtColumns[6], Qt::LeftButton);
        // The mouse click may leave the cursor anywhere. End and Backspace take away the last
        // character, so the 7 replaces a one-digit column number.
        QTest::keyClick(form->edtColumns[6], Qt::Key_End);
        QTest::keyClick(form->edtColumns[6], Qt::Key_Backspace);
        QTest::keyClicks(form->edtColumns[6], "7");
        QTest::mouseClick(form->cmdSave, Qt::LeftButton);
        QTest::mouseClick(form->cmdClose, Qt::LeftButton);
    });
    QTest::mouseClick(main.btnAscii, Qt::LeftButton);
    EXPECT_EQ(shown_date_format, "CCYYMMDD");
    const std::string saved = ReadWhole(inst.data / "txtinfo.inf");
    EXPECT_NE(saved.find("vol      = 7\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved, ReadWhole(inst.base / "txtinfo.dat"));
    EXPECT_EQ(TIniFile(inst.ini).ReadString("Portfolio", "ASCIIVolume", ""), "7");  // the window's ini file

    bool opened = false;
    WhenModalShown([&](QWidget* w) {
        opened = qobject_cast<TfrmASCII*>(w) != nullptr;
        if (w) w->close();
    });
    main.actAsciiSetup->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prompt.messages.empty());

    AsciiDataSetupEntry() = nullptr;
    AsciiSetupSaveWait() = 3000ms;
    QDir::setCurrent(previous);
}

}  // namespace ascii_setup_dialog_test
