// Formula files: the folder loaded into a table in any order, names that do
// not match their file, files that fail or are not text, and the editor's
// save, new and select operations.
#include "studies/formula_edit.h"
#include "studies/formula_table.h"

#include "core/scripted_prompt.h"
#include "studies/tests/formula_folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace formula_edit_test {

namespace fs = std::filesystem;
using formula::TFormulaEdit;
using formula::TVariables;

class FormulaEditTest : public TFormulaFolderTest {
protected:
    void SetUp() override {
        TFormulaFolderTest::SetUp();
        previous_ = formula::SetFormulaFileEditorMaker(nullptr);
        formula::InstallFormulaFileEditor();
    }
    void TearDown() override {
        formula::SetFormulaFileEditorMaker(previous_);
        TFormulaFolderTest::TearDown();
    }
    std::string Folder() const { return dir_.string() + "/"; }
    // The folder loaded into a new table through the table's own editor.
    std::unique_ptr<TVariables> LoadedTable() const {
        auto table = std::make_unique<TVariables>();
        table->SetChart(nullptr);
        table->LoadFormulaFolder(Folder());
        return table;
    }
    static double ValueOf(TVariables& table, const std::string& name) {
        formula::TFormula* f = table.Find(name);
        return f ? f->GetValue() : -999;
    }

    formula::TFormulaFileEditorMaker previous_;
};

// A user file before and after the file it uses, in mixed case.
TEST_F(FormulaEditTest, FilesThatUseEachOtherCompileInEitherOrder) {
    struct OrderCase {
        const char* user;
        const char* used;
    };
    const OrderCase cases[] = {{"Aaa", "Mid"}, {"Zzz", "Mid"}};
    for (const OrderCase& c : cases) {
        EmptyFolder();
        Write(std::string(c.user) + ".for", std::string("// uses ") + c.used + "\r\n" + c.user + ": " + c.used +
                                                " * 2 // twice\r\n");
        Write(std::string(c.used) + ".FOR", std::string("// half of ten, plus one\nhalf: 10 / 2\n") + c.used +
                                                ": half\n   + 1\n");
        Write("notes.txt", "not a formula: 1");
        TScriptedPrompt prompt;
        const auto loaded = LoadedTable();
        TVariables& table = *loaded;
        EXPECT_TRUE(prompt.messages.empty()) << c.user;
        EXPECT_DOUBLE_EQ(ValueOf(table, c.used), 6) << c.user;
        EXPECT_DOUBLE_EQ(ValueOf(table, c.user), 12) << c.user;
        // The helper lives only in its file's scope.
        EXPECT_EQ(table.IndexOf("half"), -1);
        EXPECT_EQ(table.IndexOf("notes"), -1);
    }
}

// A formula file saved by an editor that writes a byte-order mark first
// compiles as the same file without it.
TEST_F(FormulaEditTest, AByteOrderMarkBeforeTheFormulaIsNoPartOfIt) {
    EmptyFolder();
    Write("Ten.FOR", "\xEF\xBB\xBF" "Ten: 5 * 2\r\n");
    TScriptedPrompt prompt;
    const auto loaded = LoadedTable();
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_DOUBLE_EQ(ValueOf(*loaded, "Ten"), 10);
}

TEST_F(FormulaEditTest, AFailingFileReportsOnceAndLeavesNoFormula) {
    // Its helper goes with it, before the formula that used it.
    Write("Bad.FOR", "mid: (HI + LO) / 2\nBad: CL > mid AND\n  CL(-1) < mid(-1)\n");
    Write("Good.FOR", "Good: 2\n");
    TScriptedPrompt prompt;
    const auto loaded = LoadedTable();
    TVariables& table = *loaded;
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].rfind("FORMULA: Bad must be changed before it can be loaded or saved.", 0), 0u);
    EXPECT_EQ(table.IndexOf("Bad"), -1);
    EXPECT_DOUBLE_EQ(ValueOf(table, "Good"), 2);
}

// A formula file this user may not read is told as such, with the system's
// reason, not as a formula to change; so are the formulas that use it, before
// and after it in the folder, also through a helper of their own, not as
// syntax errors. Root reads any file, so when the tests run as root the load
// runs in a child that has become another user.
TEST_F(FormulaEditTest, AFileTheUserCannotReadSaysSoWithTheSystemsReason) {
    Write("MidPoint.FOR", "MidPoint: (HI + LO) / 2\n");
    Write("Band.FOR", "Band: CL > Mid Point\n");
    Write("Zone.FOR", "// a helper uses it\nhalf: midpoint / 2 // the half\nZone: half + 1\n");
    Write("Good.FOR", "Good: 2\n");
    ::chmod(PathOf("MidPoint.FOR").c_str(), 0);
    ::chmod(dir_.c_str(), 0755);
    const std::string file = "the formula file \"" + PathOf("MidPoint.FOR") + "\"";
    const std::vector<std::string> expected = {
        "The formula file \"" + PathOf("MidPoint.FOR") + "\" cannot be read: Permission denied.",
        "FORMULA: Band uses " + file + ", which cannot be read: Permission denied.",
        "FORMULA: Zone uses " + file + ", which cannot be read: Permission denied."};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        TScriptedPrompt prompt;
        const auto loaded = LoadedTable();
        if (prompt.messages != expected) {
            for (const std::string& m : prompt.messages) std::fprintf(stderr, "shown: %s\n", m.c_str());
            ::_exit(11);
        }
        for (const char* gone : {"MidPoint", "Band", "Zone"})
            if (loaded->IndexOf(gone) != -1) ::_exit(12);
        if (ValueOf(*loaded, "Good") != 2) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become another user, 11: other messages, "
                                         "12: a formula stayed, 13: the readable file did not load";
}

TEST_F(FormulaEditTest, AFormulaNamedUnlikeItsFileIsRenamedAndSaved) {
    Write("Trend.FOR", "// rising\nTrnd: 3 > 2\n");
    TScriptedPrompt prompt;
    const auto loaded = LoadedTable();
    TVariables& table = *loaded;
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0],
              "Trend is the file name and Trnd is the formula name\n\rThe formula name will be changed to: Trend");
    EXPECT_EQ(Read("Trend.FOR"), "// rising\r\nTrend: 3 > 2\r\n");
    EXPECT_DOUBLE_EQ(ValueOf(table, "Trend"), 1);
    EXPECT_EQ(table.IndexOf("Trnd"), -1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// A file whose name cannot be its formula's name ("Tr:end.FOR" names the
// formula "Tr") is told once, whatever the number of loads, and left alone:
// no stray file is written and the other files load.
TEST_F(FormulaEditTest, AFileNamedUnlikeAnyFormulaIsToldOnceAndLeftAlone) {
    const std::vector<std::string> names{"Tr:end", "a=b", " pad", "tab\tin"};
    for (const std::string& n : names) Write(n + ".FOR", "Trend: 3 > 2\n");
    Write("Good.FOR", "Good: 2 > 1\n");
    TScriptedPrompt prompt;
    for (int start = 0; start < 2; ++start) {
        const auto loaded = LoadedTable();
        EXPECT_DOUBLE_EQ(ValueOf(*loaded, "Good"), 1);
        EXPECT_EQ(loaded->IndexOf("Tr"), -1);
        EXPECT_EQ(loaded->IndexOf("Trend"), -1);
    }
    ASSERT_EQ(prompt.messages.size(), names.size());
    const std::string told = "The formula file \"" + Folder() +
                             "Tr:end.FOR\" is not loaded: its name cannot be a formula's name (it holds \":\"). "
                             "Rename the file to load it.";
    EXPECT_NE(std::find(prompt.messages.begin(), prompt.messages.end(), told), prompt.messages.end()) << told;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
              static_cast<long>(names.size()) + 1)
        << "nothing written";
    for (const std::string& n : names) EXPECT_EQ(Read(n + ".FOR"), "Trend: 3 > 2\n") << n;

    // Nor does the editor write a file under a name that cannot come back.
    TVariables table;
    TFormulaEdit edit(table);
    edit.LoadFolder(Folder());
    for (const char* line : {"Tr=end: 1 > 0", "../up: 1 > 0"}) {
        edit.SetLines({line});
        EXPECT_FALSE(edit.SaveFormulaFile()) << line;
    }
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "up.FOR"));
    EXPECT_EQ(prompt.messages.size(), names.size() + 2);
}

// Binary garbage, a very long line, a file of one huge word, an empty file:
// a message or a formula, never a crash.
TEST_F(FormulaEditTest, FilesThatAreNotFormulasGiveAClearMessage) {
    std::string garbage = "Junk: ";
    for (int i = 0; i < 4000; ++i) garbage += static_cast<char>((i * 37) % 256);
    Write("Junk.FOR", garbage);
    std::string sum = "Long: 1";
    for (int i = 0; i < 20000; ++i) sum += " + 1";
    Write("Long.FOR", sum + "\n");
    Write("Word.FOR", "Word: " + std::string(300000, 'x') + "\n");
    Write("Empty.FOR", "");
    std::string huge(formula::kMaxFormulaFileBytes + 10, ' ');
    huge.replace(0, 9, "Huge: 1\n");
    Write("Huge.FOR", huge);
    TScriptedPrompt prompt;
    const auto loaded = LoadedTable();
    TVariables& table = *loaded;
    EXPECT_DOUBLE_EQ(ValueOf(table, "Long"), 20001);
    EXPECT_EQ(table.IndexOf("Junk"), -1);
    EXPECT_EQ(table.IndexOf("Word"), -1);
    EXPECT_EQ(table.IndexOf("Huge"), -1);
    // A file without a definition keeps the formula's first value.
    EXPECT_DOUBLE_EQ(ValueOf(table, "Empty"), 1);
    ASSERT_EQ(prompt.messages.size(), 3u);
    for (const char* name : {"Huge", "Junk", "Word"}) {
        const std::string start = std::string("FORMULA: ") + name + " must be changed";
        bool seen = false;
        for (const std::string& m : prompt.messages) seen = seen || m.rfind(start, 0) == 0;
        EXPECT_TRUE(seen) << name;
    }
}

TEST_F(FormulaEditTest, EditorSavesAsksAndStartsNewFormulas) {
    EXPECT_EQ(formula::StripFormulaComment("a: 1 // note // more"), "a: 1 ");
    EXPECT_EQ(formula::StripFormulaComment("no comment"), "no comment");

    TScriptedPrompt prompt;
    TVariables table;
    table.SetChart(nullptr);
    TFormulaEdit edit(table);
    edit.LoadFolder(dir_.string());  // an empty folder: a new formula
    EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"// enter comment here"}));
    EXPECT_EQ(edit.Folder(), Folder());

    edit.SetLines({"// no name yet", "CL > OP"});
    edit.SaveFormulaFile();
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Can't save a formula without a variable name.\n\rGive it a name before saving it.");

    edit.SetLines({"// seven", "Seven: 3 + 4"});
    edit.SaveFormulaFile();
    EXPECT_FALSE(edit.Modified());
    EXPECT_EQ(Read("Seven.FOR"), "// seven\r\nSeven: 3 + 4\r\n");
    EXPECT_EQ(edit.Names(), (std::vector<std::string>{"Seven= seven"}));
    EXPECT_DOUBLE_EQ(ValueOf(table, "Seven"), 7);

    // A changed formula asks first: Cancel keeps everything, Yes saves.
    edit.SetLines({"// seven", "Seven: 3 + 5"});
    prompt.Answer(kMrCancel);
    edit.NewFormula();
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Seven has been changed.\n\rDo you want to save it first?");
    EXPECT_EQ(edit.Lines()[1], "Seven: 3 + 5");
    prompt.Answer(kMrYes);
    edit.NewFormula();
    EXPECT_EQ(Read("Seven.FOR"), "// seven\r\nSeven: 3 + 5\r\n");
    EXPECT_EQ(edit.Name(), "");
    EXPECT_EQ(edit.Lines(), (std::vector<std::string>{"// enter comment here"}));

    edit.SelectFormula(0);
    EXPECT_EQ(edit.Name(), "Seven");
    EXPECT_EQ(edit.Lines().size(), 2u);

    // Yes to a save the system refuses (a folder where the file goes) keeps
    // the changed lines, as Cancel does, and says why.
    std::filesystem::remove(dir_ / "Seven.FOR");
    std::filesystem::create_directory(dir_ / "Seven.FOR");
    edit.SetLines({"// seven", "Seven: 3 + 6"});
    prompt.Answer(kMrYes);
    edit.NewFormula();
    EXPECT_EQ(edit.Lines()[1], "Seven: 3 + 6");
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(prompt.messages.back(), "Unable to write the formula file " + PathOf("Seven.FOR") + ": it is not a file");
}

}  // namespace formula_edit_test
