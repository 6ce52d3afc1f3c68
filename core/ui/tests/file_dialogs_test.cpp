// Tests of the file dialogs: the filters they show, and a file picked,
// typed or cancelled as the user does it.
#include "core/ui/file_dialogs.h"

#include "core/message_dialogs.h"
#include "core/scripted_prompt.h"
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

// A name typed without its extension opens the file that has it, dots and all.
TEST_F(FileDialogs, OpenFindsATypedNameByItsExtension) {
    std::ofstream(root_ / "Groups" / "plan 1.5.qvw") << "<w/>";
    WhenModalShown([](QWidget* w) { EXPECT_TRUE(ChooseInFileDialog(w, "plan 1.5").took); });
    EXPECT_EQ(BrowseOpenFile(nullptr, Folder(), "Workspaces|*.qvw", "qvw", ""), (root_ / "Groups" / "plan 1.5.qvw").string());
}

// As on a desktop, the name field holds the keyboard while the name is
// keyed in: the dialog still takes the file that has the extension, whether
// the name has dots of its own or not; a name that is there as typed, or a
// file with another extension, is taken as it is; a name of no file is
// refused and the dialog stays open.
TEST_F(FileDialogs, OpenFindsANameKeyedIntoTheFocusedField) {
    for (const char* f : {"bands 2.5.tpl", "Plain.tpl", "v1.tpl", "v1", "odd.txt"})
        std::ofstream(root_ / "Groups" / f) << "<t/>";
    const struct { const char* typed; const char* file; } cases[] = {
        {"bands 2.5", "bands 2.5.tpl"}, {"Plain", "Plain.tpl"}, {"bands 2.5.tpl", "bands 2.5.tpl"},
        {"v1", "v1"}, {"odd.txt", "odd.txt"}, {"missing 1.5", ""},
    };
    for (const auto& c : cases) {
        TFileDialogKeyed keyed;
        WhenModalShown([&](QWidget* w) { keyed = KeyIntoFileDialog(w, c.typed); });
        const std::string got = BrowseOpenFile(nullptr, Folder(), "template files|*.tpl", "tpl", "");
        EXPECT_TRUE(keyed.focused) << c.typed;
        const std::string want = *c.file ? (root_ / "Groups" / c.file).string() : std::string();
        EXPECT_EQ(got, want) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(keyed.took, *c.file != 0) << c.typed;
        // A refused name is told in a box, which the user closes.
        if (*c.file) EXPECT_TRUE(keyed.refused.isEmpty()) << c.typed << ": " << keyed.refused.toStdString();
        else EXPECT_TRUE(keyed.refused.contains("File not found")) << keyed.refused.toStdString();
    }
}

// The typed name gets the dialog's extension by the one rule (a dotted name
// keeps its tail), and a file that exists is replaced only after the user
// says so: No keeps the dialog open for another name.
TEST_F(FileDialogs, SaveGivesTheOwnExtensionAndAsksBeforeReplacing) {
    TScriptedPrompt prompt;
    const struct { const char* typed; const char* file; } fresh[] = {
        {"Month", "Month.qvw"}, {"plan 1.5", "plan 1.5.qvw"}, {"x.QVW", "x.QVW"}, {"res.27.11", "res.27.11.qvw"}};
    for (const auto& c : fresh) {
        WhenModalShown([&](QWidget* w) { EXPECT_TRUE(ChooseInFileDialog(w, c.typed).took) << c.typed; });
        EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Workspaces|*.qvw", ".qvw", ""),
                  (root_ / "Groups" / c.file).string());
    }
    EXPECT_TRUE(prompt.questions.empty());

    // "Week" is the existing "Week.qvw": No stays in the dialog, Yes takes it.
    prompt.Answer(kMrNo);
    WhenModalShown([](QWidget* w) { EXPECT_FALSE(ChooseInFileDialog(w, "Week").took); });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Workspaces|*.qvw", "qvw", ""), "");
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "\"Week.qvw\" already exists.\n\rDo you want to replace it?");
    prompt.Answer(kMrYes);
    WhenModalShown([](QWidget* w) { EXPECT_TRUE(ChooseInFileDialog(w, "Week").took); });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Workspaces|*.qvw", "qvw", ""), (root_ / "Groups" / "Week.qvw").string());
    EXPECT_EQ(prompt.questions.size(), 2u);
}

// A set kept as files of one stem: an existing companion is asked about too,
// never another set's files that share the name's start.
TEST_F(FileDialogs, SaveAsksAboutTheCompanionsOfTheChosenName) {
    TScriptedPrompt prompt;
    for (const char* f : {"v1.fft", "v1.ffr", "v1.ffa", "v1.5.ffa"}) std::ofstream(root_ / "Groups" / f) << "<QV4/>";
    const TSaveFileOptions three{.companions = {"ffr", "ffa"}};
    prompt.Answer(kMrNo);
    WhenModalShown([](QWidget* w) { EXPECT_FALSE(ChooseInFileDialog(w, "v1.5").took); });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Fast|*.fft", "fft", "", three), "");
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_NE(prompt.questions[0].text.find("\"v1.5.ffa\""), std::string::npos) << prompt.questions[0].text;

    std::filesystem::remove(root_ / "Groups" / "v1.5.ffa");
    WhenModalShown([](QWidget* w) { EXPECT_TRUE(ChooseInFileDialog(w, "v1.5").took); });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "Fast|*.fft", "fft", "", three), (root_ / "Groups" / "v1.5.fft").string());
    EXPECT_EQ(prompt.questions.size(), 1u) << "nothing of v1.5 exists, and v1's files are not its";
}

// Another extension of the same kind of file is replaced, with the message;
// the title given replaces the dialog's own.
TEST_F(FileDialogs, SaveReplacesAnotherExtensionOfItsKindAndTellsIt) {
    TScriptedPrompt prompt;
    TFileDialogSeen seen;
    WhenModalShown([&](QWidget* w) { seen = ChooseInFileDialog(w, "shot.BMP"); });
    EXPECT_EQ(BrowseSaveFile(nullptr, Folder(), "GIF Files|*.gif", "gif", "",
                             {.title = "Chart Capture (as GIF)", .replaceable = {"gif", "bmp"}}),
              (root_ / "Groups" / "shot.gif").string());
    EXPECT_EQ(seen.title, "Chart Capture (as GIF)");
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"shot.BMP is not valid. File extension changed to \".gif\""});
}

}  // namespace
