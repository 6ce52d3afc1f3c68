// "Create and Edit Sets" on the offscreen platform, opened the way the
// report window's edit buttons open it (EditReportSets with the kind and the
// combo's file), and driven with clicks and typed keys: loading, the check
// of a grid, the protected default sets, save as, delete and the CT2 copy.
// Set QV_SHOT_DIR to a folder to keep a picture of the window.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/edit_sets_form.h"
#include "tools/ui/string_table_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char kDefaultTcr[] =
    ",Ratio,Dist,TR.1,TR.3,TR.5,ATP1,ATP2,C:C,C,C:DC,DC:C\r\n"
    "1,0.618,1,3,3,3,3,3,3,3,3,3\r\n"
    "2,1,2,2,2,2,2,2,2,2,2,2\r\n";

class EditSets : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override { fs::create_directories(root_ / "sets"); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / "sets" / name, std::ios::binary) << text;
        return (root_ / "sets" / name).string();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(root_ / "sets" / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the editor as an edit button does and runs `act` on it; the
    // editor is closed afterwards when `act` left it open.
    void Open(TSetKind kind, const std::string& path, std::function<void(TfrmEditSets&)> act) {
        bool ran = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = qobject_cast<TfrmEditSets*>(w);
            EXPECT_NE(form, nullptr);
            if (form) {
                act(*form);
                ran = true;
                if (form->isVisible()) form->done(0);
            } else if (w) {
                w->close();
            }
        });
        EditReportSets(nullptr, kind, path);
        EXPECT_TRUE(ran);
    }
    static void Click(QWidget* form, const char* name) {
        auto* b = form->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types a cell's text as a user would: select the cell, type, Return.
    static void Type(TfrmEditSets& form, int col, int row, const QString& text) {
        QTableView* view = form.Grid(form.ShownKind());
        auto* model = static_cast<TStringTableModel*>(view->model());
        view->setCurrentIndex(model->IndexOfCell(col, row));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the view takes the text on its next turn
    }
    static void Select(TfrmEditSets& form, const QString& file) {
        const auto items = form.FileList()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << file.toStdString();
        form.FileList()->setCurrentItem(items.front());
    }
};

TEST_F(EditSets, OpensOnTcrWithTheDefaultSetAndRefusesToReplaceOrDeleteIt) {
    // Linux keeps names that differ only by case apart: each is a default set.
    const char* defaults[] = {"default.tcr", "Default.tcr", "DEFAULT.TCR"};
    for (const char* name : defaults) Write(name, kDefaultTcr);
    Write("Default.TCR.bak", "");
    TScriptedPrompt prompt;
    // With no [Sets] keys: the TCR tab and default.tcr from the sets folder.
    Open(TSetKind::kTCR, "", [&](TfrmEditSets& form) {
        SaveShot(&form, "edit-sets");
        EXPECT_EQ(form.windowTitle(), "Create and Edit Sets");
        EXPECT_EQ(form.Tabs()->currentIndex(), 0);
        EXPECT_EQ(form.Tabs()->tabText(0), "TCR");
        EXPECT_EQ(form.Tabs()->tabText(9), "CTT");
        EXPECT_EQ(form.SetName()->text(), "default");
        EXPECT_EQ(form.CurrentPath(), GetSetsFolder() + "default.tcr");
        EXPECT_EQ(form.Table(TSetKind::kTCR).Cell(3, 0), "TR.1");
        EXPECT_EQ(form.Table(TSetKind::kTCR).Cell(1, 1), "0.618");
        EXPECT_EQ(form.FileList()->count(), 3);  // "Default.TCR.bak" is no TCR set
        EXPECT_FALSE(form.InternalBox()->isVisible());
        EXPECT_FALSE(form.SaveAsLine()->isVisible());

        // "&Save" and "&Delete Set" on each spelling of the default set.
        for (const char* name : defaults) {
            Select(form, name);
            Click(&form, "btnLoad");
            Click(&form, "btnSave");
            Click(&form, "btnDelete");
        }
        // "Default", "DEFAULT" and "default" typed as the new name of Save As.
        for (const char* name : {"Default", "DEFAULT", "default"}) {
            Click(&form, "btnSaveAs");
            EXPECT_TRUE(form.SaveAsLine()->isVisible());
            EXPECT_FALSE(form.findChild<QPushButton*>("btnSave")->isEnabled());
            form.SaveAsName()->clear();
            QTest::keyClicks(form.SaveAsName(), name);
            Click(&form, "btnSaveAsSave");
            Click(&form, "btnSaveAsCancel");
        }
        // "default2" is not protected.
        Click(&form, "btnSaveAs");
        form.SaveAsName()->clear();
        QTest::keyClicks(form.SaveAsName(), "default2");
        Click(&form, "btnSaveAsSave");
        EXPECT_FALSE(form.SaveAsLine()->isVisible());
        EXPECT_EQ(form.SetName()->text(), "default2");
        EXPECT_EQ(form.FileList()->count(), 4);
    });
    ASSERT_EQ(prompt.messages.size(), 9u);
    for (int i = 0; i < 6; i += 2) {
        EXPECT_EQ(prompt.messages[i], "Cannot replace the default set. Use Save As with a different file name.");
        EXPECT_EQ(prompt.messages[i + 1], "Cannot delete the default set.");
    }
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(prompt.messages[i], "Cannot replace the default set. Use a different file name");
    EXPECT_TRUE(prompt.questions.empty());
    for (const char* name : defaults) EXPECT_EQ(Read(name), kDefaultTcr) << name;
    EXPECT_EQ(Read("default2.TCR"), kDefaultTcr);
    EXPECT_EQ(ReadIniString("QV.INI", "Sets", "LastTRCFile", ""), GetSetsFolder() + "default2.TCR");
}

TEST_F(EditSets, ABadCellIsMadeCurrentAndNothingIsWritten) {
    const std::string path = Write("mine.tcr", kDefaultTcr);
    TScriptedPrompt prompt;
    Open(TSetKind::kTCR, path, [&](TfrmEditSets& form) {
        EXPECT_EQ(form.SetName()->text(), "mine");
        const struct {
            int col, row;
            const char* text;
        } cases[] = {{2, 1, "5"}, {4, 2, "4"}, {7, 1, ""}, {1, 2, "-1"}};
        for (const auto& c : cases) {
            Type(form, c.col, c.row, c.text);
            EXPECT_TRUE(form.IsChanged());
            Click(&form, "btnSave");
            EXPECT_EQ(Read("mine.tcr"), kDefaultTcr) << "nothing written";
            QTableView* view = form.Grid(TSetKind::kTCR);
            auto* model = static_cast<TStringTableModel*>(view->model());
            EXPECT_EQ(model->TableCol(view->currentIndex()), c.col) << c.text;
            EXPECT_EQ(model->TableRow(view->currentIndex()), c.row) << c.text;
            Type(form, c.col, c.row, "1");
        }
        // "0,5" is a ratio; the grid is now valid and saved.
        Type(form, 1, 2, "0,5");
        Click(&form, "btnSave");
        EXPECT_FALSE(form.IsChanged());
    });
    ASSERT_EQ(prompt.messages.size(), 4u);
    for (const auto& m : prompt.messages)
        EXPECT_EQ(m, "Distributions must be between 0 and 4.\n\rWeights must be between 0 and 3.\n\rGrid not saved.");
    const std::string saved = Read("mine.tcr");
    EXPECT_NE(saved, kDefaultTcr);
    EXPECT_NE(saved.find("2,\"0,5\",2,"), std::string::npos) << saved;
}

TEST_F(EditSets, SaveAsTakesAPlainNameAndAsksBeforeReplacing) {
    const std::string path = Write("mine.tcr", kDefaultTcr);
    Write("taken.tcr", "old\r\n");
    TScriptedPrompt prompt;
    prompt.Answer(kMrNo);   // keep "taken"
    prompt.Answer(kMrYes);  // then replace it
    Open(TSetKind::kTCR, path, [&](TfrmEditSets& form) {
        for (const char* name : {"../outside", "sub/inner", "..", "a\\b"}) {
            Click(&form, "btnSaveAs");
            form.SaveAsName()->clear();
            QTest::keyClicks(form.SaveAsName(), name);
            Click(&form, "btnSaveAsSave");
            EXPECT_TRUE(form.SaveAsLine()->isVisible()) << name;
            Click(&form, "btnSaveAsCancel");
        }
        Click(&form, "btnSaveAs");
        form.SaveAsName()->clear();
        QTest::keyClicks(form.SaveAsName(), "taken");
        Click(&form, "btnSaveAsSave");  // No: nothing written, the line stays
        EXPECT_TRUE(form.SaveAsLine()->isVisible());
        Click(&form, "btnSaveAsSave");
        EXPECT_EQ(form.CurrentPath(), GetSetsFolder() + "taken.tcr");
    });
    EXPECT_EQ(prompt.messages.size(), 4u);
    for (const auto& m : prompt.messages) EXPECT_NE(m.find("plain file name"), std::string::npos) << m;
    ASSERT_EQ(prompt.questions.size(), 2u);
    EXPECT_EQ(prompt.questions[0].text, "taken exists.\n\rDo you want to replace it?");
    EXPECT_EQ(Read("taken.tcr"), kDefaultTcr);
    EXPECT_FALSE(fs::exists(root_ / "outside.TCR"));
    EXPECT_FALSE(fs::exists(root_ / "sets" / "sub"));
}

// Return in the "Save as:" name saves as the line's "Save" does: a name it
// takes is written and the line goes, the editor staying up; one it refuses
// is told and the line stays with the keyboard in it.
TEST_F(EditSets, ReturnInTheSaveAsNameSaves) {
    const std::string path = Write("mine.tcr", kDefaultTcr);
    TScriptedPrompt prompt;
    Open(TSetKind::kTCR, path, [&](TfrmEditSets& form) {
        ASSERT_TRUE(ActivateForKeys(&form));
        const struct {
            const char* typed;
            bool saved;
        } cases[] = {{"../outside", false}, {"by return", true}};
        for (const auto& c : cases) {
            Click(&form, "btnSaveAs");
            ASSERT_TRUE(WaitFor([&form] { return form.SaveAsName()->hasFocus(); })) << c.typed;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(form.isVisible()) << c.typed << ": Return left the editor";
            EXPECT_EQ(form.SaveAsLine()->isVisible(), !c.saved) << c.typed;
            if (!c.saved) Click(&form, "btnSaveAsCancel");
        }
        EXPECT_EQ(form.CurrentPath(), GetSetsFolder() + "by return.TCR");
    });
    EXPECT_EQ(Read("by return.TCR"), kDefaultTcr);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("plain file name"), std::string::npos) << prompt.messages[0];
    EXPECT_FALSE(fs::exists(root_ / "outside.TCR"));
}

// A dotted set name keeps its dots: only the kind's extension is one, so
// "wave 2.5" is the set "wave 2.5" beside "wave 2", which stays as it was.
TEST_F(EditSets, SaveAsKeepsTheDotsOfTheName) {
    const std::string path = Write("mine.tcr", kDefaultTcr);
    Write("wave 2.TCR", "old\r\n");
    TScriptedPrompt prompt;
    Open(TSetKind::kTCR, path, [&](TfrmEditSets& form) {
        for (const char* typed : {"wave 2.5", "End.v2.tcr"}) {
            Click(&form, "btnSaveAs");
            form.SaveAsName()->clear();
            QTest::keyClicks(form.SaveAsName(), typed);
            Click(&form, "btnSaveAsSave");
            EXPECT_FALSE(form.SaveAsLine()->isVisible()) << typed;
        }
        EXPECT_EQ(form.CurrentPath(), GetSetsFolder() + "End.v2.TCR");
        EXPECT_EQ(form.SetName()->text(), "End.v2");
    });
    EXPECT_EQ(Read("wave 2.5.TCR"), kDefaultTcr);
    EXPECT_EQ(Read("wave 2.TCR"), "old\r\n");
    EXPECT_FALSE(fs::exists(root_ / "sets" / "End.v2.tcr.TCR"));
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(EditSets, SavingTheCt2SetRewritesItsCopyButSaveAsDoesNot) {
    const char ct2[] = ",Ratio,Dist,Weight\r\n1,0.618,1,3\r\n2,0,1,1\r\n";
    const std::string path = Write("mine.ct2", ct2);
    const TQvDeskIni desk;
    desk.WriteString("CT2Ratios", "R5", "1,7");
    TScriptedPrompt prompt;
    Open(TSetKind::kCT2, path, [&](TfrmEditSets& form) {
        EXPECT_EQ(form.ShownKind(), TSetKind::kCT2);
        EXPECT_TRUE(form.InternalBox()->isVisible());
        EXPECT_FALSE(form.InternalBox()->isChecked());
        EXPECT_FALSE(form.IsChanged());
        Click(&form, "btnSaveAs");
        form.SaveAsName()->clear();
        QTest::keyClicks(form.SaveAsName(), "copy");
        Click(&form, "btnSaveAsSave");
        EXPECT_EQ(desk.ReadString("CT2Ratios", "R1", "none"), "none");
        QTest::mouseClick(form.InternalBox(), Qt::LeftButton);
        EXPECT_TRUE(form.IsChanged());
        Type(form, 1, 2, "1,5");
        Click(&form, "btnSave");
        EXPECT_FALSE(form.IsChanged());
    });
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(desk.ReadString("CT2Ratios", "R1", ""), "1,0.618");
    EXPECT_EQ(desk.ReadString("CT2Ratios", "R2", ""), "1,1,5");
    EXPECT_EQ(desk.ReadString("CT2Ratios", "R5", ""), "1,7");
    EXPECT_EQ(desk.ReadString("CT2Ratios", "UseInternal", ""), "True");
    EXPECT_EQ(desk.ReadString("CT2Ratios", "ShowLabels", ""), "True");
    EXPECT_EQ(Read("mine.ct2"), ct2);
    EXPECT_NE(Read("copy.ct2").find("2,\"1,5\",1,1"), std::string::npos) << Read("copy.ct2");
}

TEST_F(EditSets, LeavingAChangedSetAsksAndCancelKeepsTheTab) {
    Write("default.tcr", kDefaultTcr);
    Write("default.cd", ",Count,Dist,P7,P6,P5,P4,P3,P2,P1\r\n1,21,1,1,1,1,1,1,1,1\r\n");
    Write("gone.td", ",Count,Dist\r\n1,5,1\r\n");
    Write("other.tcr", ",Ratio,Dist,TR.1\r\n1,0.5,1,1\r\n");
    TScriptedPrompt prompt;
    prompt.Answer(kMrCancel);
    prompt.Answer(kMrCancel);
    prompt.Answer(kMrYes);
    Open(TSetKind::kTCR, "", [&](TfrmEditSets& form) {
        Type(form, 1, 1, "2");
        form.Tabs()->setCurrentIndex(1);  // as a click on the "CD" tab
        EXPECT_EQ(form.Tabs()->currentIndex(), 0);
        EXPECT_EQ(form.Table(TSetKind::kTCR).Cell(1, 1), "2");
        // Close asks the same; Cancel keeps the window open.
        Click(&form, "btnClose");
        EXPECT_TRUE(form.isVisible());
        form.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(form.ShownKind(), TSetKind::kCD);
        EXPECT_EQ(form.SetName()->text(), "default");
        EXPECT_EQ(form.Table(TSetKind::kCD).Cell(1, 1), "21");
        // Delete asks with the upper-case name, and No keeps the file.
        prompt.Answer(kMrNo);
        form.Tabs()->setCurrentIndex(2);
        Select(form, "gone.td");
        Click(&form, "btnDelete");
        prompt.Answer(kMrYes);
        Click(&form, "btnDelete");
        EXPECT_EQ(form.FileList()->count(), 0);
        // "&Load Set" loads the chosen file and keeps it as the kind's last set.
        form.Tabs()->setCurrentIndex(0);
        Select(form, "other.tcr");
        Click(&form, "btnLoad");
        EXPECT_EQ(form.SetName()->text(), "other");
        EXPECT_EQ(form.Table(TSetKind::kTCR).Cell(1, 1), "0.5");
    });
    EXPECT_EQ(ReadIniString("QV.INI", "Sets", "LastTRCFile", ""), GetSetsFolder() + "other.tcr");
    ASSERT_EQ(prompt.questions.size(), 5u);
    EXPECT_EQ(prompt.questions[0].text,
              "For your changes to take effect you must save this set. \n\rAre you sure you want to leave without "
              "saving it?");
    EXPECT_EQ(prompt.questions[1].text, prompt.questions[0].text);
    EXPECT_EQ(prompt.questions[3].text, "Are you sure you want to\n\rdelete GONE?");
    EXPECT_FALSE(fs::exists(root_ / "sets" / "gone.td"));
    // The TD tab had no last-used file: a new grid and the reason.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Cannot open file " + GetSetsFolder() + "default.td");
}

}  // namespace
