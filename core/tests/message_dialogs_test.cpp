/*
 * Tests the message and confirmation helpers through a scripted prompt, and the log's level filter
 * through a recording log. Answers are queued before a helper is called, and the prompt then holds
 * the questions, messages and links it was given. The level test installs its own log and puts the
 * previous one back at the end, because the installed log is shared by the whole process.
 */
#include "core/message_dialogs.h"

#include "core/log.h"
#include "core/scripted_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageDialogs, ConfirmationsAskTheirTextWithTheirButtons) {
    struct Case {
        const char* what;
        bool (*ask)();
        const char* text;
    };
    // Lambdas without captures convert to plain function pointers, which lets helpers with
    // different parameters share one table.
    const Case cases[] = {
        {"close", [] { return ConfirmCloseWithoutSaving(); }, "Do you want to close without saving?"},
        {"yes/no", [] { return ConfirmYesNo("Go on?"); }, "Go on?"},
        {"delete", [] { return ConfirmDelete("abc"); }, "Are you sure you want to\n\rdelete abc?"},
        {"delete quoted", [] { return ConfirmDeleteQuoted("abc"); }, "Are you sure you want to\n\rdelete \"abc\"?"},
        {"replace", [] { return ConfirmReplace("a.qvw"); },
         "\"a.qvw\" already exists.\n\rDo you want to replace it?"},
    };
    for (const auto& c : cases) {
        // A fresh prompt for each row keeps the question count at two. Answers are used up in the
        // order they were queued, so the first call gets Yes.
        TScriptedPrompt prompt;
        prompt.Answer(kMrYes);
        prompt.Answer(kMrNo);
        EXPECT_TRUE(c.ask()) << c.what;
        EXPECT_FALSE(c.ask()) << c.what;
        ASSERT_EQ(prompt.questions.size(), 2u);
        EXPECT_EQ(prompt.questions[0].text, c.text);
        EXPECT_EQ(prompt.questions[0].buttons, kBtnYes | kBtnNo) << c.what;
    }
}

TEST(MessageDialogs, SaveWorkspaceReturnsTheButtonPressed) {
    TScriptedPrompt prompt;
    // The pressed button's code comes back unchanged, so Cancel stays distinct from No.
    for (int answer : {kMrYes, kMrNo, kMrCancel}) {
        prompt.Answer(answer);
        EXPECT_EQ(AskSaveWorkspace(), answer);
    }
    EXPECT_EQ(prompt.questions.back().buttons, kBtnYes | kBtnNo | kBtnCancel);
    EXPECT_EQ(prompt.questions.back().text, "Do you want to save your current workspace first?");
}

TEST(MessageDialogs, MessageBoxesCarryTheirTextAndLink) {
    TScriptedPrompt prompt;
    ShowSettingsExceedBars();
    ShowESignalSettingsHelp();
    ShowMessageBox("See", "https://example.org/guide");
    const std::vector<std::string> want{
        "Settings exceeds number of bars.",
        "For complete instructions about eSignal symbol settings, download \n\rthe \"QV eSignal Settings "
        "User's Guide\" from the QV Owners page.",
        "See"};
    EXPECT_EQ(prompt.messages, want);
    // Links run parallel to the messages: a box without a link still adds an empty entry.
    EXPECT_EQ(prompt.links, (std::vector<std::string>{"", "", "https://example.org/guide"}));
}

// A log that keeps its lines, to see what the levels let through.
class TMessageDialogsRecordingLog final : public TLog {
public:
    struct Line { int level; std::string text; bool show; };
    void AddLine(int level, std::string_view text, bool show) override {
        lines.push_back({level, std::string(text), show});
    }
    std::vector<Line> lines;
};

TEST(LogLevels, DebugLevelsAreWrittenOnlyInDebugMode) {
    TMessageDialogsRecordingLog log;
    TLog* previous = SetLog(&log);
    for (bool debug : {false, true}) {
        log.lines.clear();
        log.SetDebugMode(debug);
        Log().LogError("e");
        Log().LogWarning("w");
        Log().LogInfo("i");
        Log().LogDebug("d");
        Log().LogTrace("t");
        ASSERT_EQ(log.lines.size(), debug ? 5u : 3u);
        // The calls run from error to trace, so the position equals the level, 0 to 4. Levels 0 to
        // 2 pass in both modes and ask to be shown; 3 and 4 need debug mode and do not.
        for (size_t i = 0; i < log.lines.size(); ++i) {
            EXPECT_EQ(log.lines[i].level, static_cast<int>(i));
            EXPECT_EQ(log.lines[i].show, i < 3);
        }
    }
    log.lines.clear();
    LogCannotOpenFile();
    LogCannotAccessDataFile();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].text, "Unable to open file. It may be missing or corrupted");
    EXPECT_EQ(log.lines[1].text, "Cannot access data file. Check symbol and try again.");
    EXPECT_EQ(log.lines[1].level, kLogError);
    SetLog(previous);
}

TEST(LogLevels, DebugArgumentInAnyCase) {
    struct Case { std::vector<const char*> args; bool debug; };
    // The whole word must match, in any case, from index 1 on, and a null entry counts as no
    // match. The vectors lack the closing null pointer that main's argv has, so the scan must go
    // by the count.
    const Case cases[] = {
        {{"QV6", "DEBUG"}, true}, {{"QV6", "x", "debug"}, true}, {{"QV6"}, false},
        {{"DEBUG"}, false},  // the program's own name is not an argument
        {{"QV6", "DEBUGGER"}, false}, {{"QV6", nullptr}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasDebugArgument(static_cast<int>(c.args.size()), c.args.data()), c.debug)
            << (c.args.size() > 1 && c.args[1] ? c.args[1] : "");
}

}  // namespace
