// A backup killed while it writes its self-extracting file leaves the part it
// was writing, hidden, in the folder the backups go to. The next backup into
// that folder removes it, and nothing else; a program's start leaves that
// folder, which may hold anything of the user's, alone.
#include "core/file_safety.h"
#include "platform/tests/test_wait.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "platform/file_replace.h"
#include "platform/tests/child_process_support.h"
#include "shell/backup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

struct TLeftoversProgress final : IBackupProgress {
    void ShowStatus(const std::string&) override {}
    void ShowPercent(int) override {}
};

std::vector<fs::path> PartsIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (platform::IsReplacementTempName(e.path().filename().string())) out.push_back(e.path());
    return out;
}

// Backs the child's base up into its backup folder: once, or until killed.
void ChildBackups(bool until_killed) {
    const fs::path base = child_process::ChildSetting("QV_LEFTOVERS_BASE");
    UseExeFolder((base / "bin").string() + "/");
    TScriptedPrompt prompt;
    TLeftoversProgress progress;
    const fs::path out = child_process::ChildSetting("QV_LEFTOVERS_OUT");
    do {
        const TBackupOutcome outcome = MakeBackup((out / "qv").string(), SelectBackupFiles(), GetBaseFolder(),
                                                  (base / "stub").string(), (base / "work").string(), progress);
        ASSERT_TRUE(outcome.complete) << outcome.failure;
    } while (until_killed);
}

TEST(BackupLeftoversChild, BacksUpUntilKilled) {
    if (child_process::ChildSetting("QV_LEFTOVERS_BASE").empty()) GTEST_SKIP() << "run by KilledBackups.*";
    ChildBackups(true);
}

TEST(BackupLeftoversChild, BacksUpOnce) {
    if (child_process::ChildSetting("QV_LEFTOVERS_BASE").empty()) GTEST_SKIP() << "run by KilledBackups.*";
    ChildBackups(false);
}

TEST(BackupLeftoversChild, StartsUp) {
    const fs::path base = child_process::ChildSetting("QV_LEFTOVERS_BASE");
    if (base.empty()) GTEST_SKIP() << "run by KilledBackups.*";
    UseExeFolder((base / "bin").string() + "/");
    TScriptedPrompt prompt;
    StartFileSafety();
}

TEST(KilledBackups, TheNextBackupClearsThePartLeftBehindAndTheNextStartLeavesTheFolderAlone) {
    const fs::path root = fs::temp_directory_path() / ("qv_backup_leftovers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path base = root / "QV6", out = root / "Backups";
    fs::create_directories(base / "bin");
    fs::create_directories(base / "db");
    fs::create_directories(base / "work");
    fs::create_directories(out);
    // A table large enough that the part is on disk for a while.
    {
        std::mt19937 random(81);
        std::string big(6 << 20, '\0');
        for (char& c : big) c = static_cast<char>(random());
        std::ofstream(base / "db" / "Big.cds", std::ios::binary) << big;
    }
    std::ofstream(base / "stub", std::ios::binary) << std::string(4096, 'S');
    std::ofstream(base / "QvDesk.Ini") << "[Backup]\nDirectory=" << out.string() << "\n";
    // What else the folder holds stays: the user's files, another machine's part.
    std::ofstream(out / "notes.txt") << "mine";
    const fs::path foreign = out / ".qv.exe~qvtmp.elsewhere.4242.abcdef";
    std::ofstream(foreign) << "theirs";
    const std::vector<std::pair<std::string, std::string>> settings = {{"QV_LEFTOVERS_BASE", base.string()},
                                                                       {"QV_LEFTOVERS_OUT", out.string()}};

    // Killed while the part is being written; tried again if the kill came
    // just as the part took the backup's place.
    std::vector<fs::path> left;
    for (int tries = 0; tries < 20 && left.empty(); ++tries) {
        const pid_t child = child_process::StartSelf("BackupLeftoversChild.BacksUpUntilKilled", settings);
        ASSERT_GT(child, 0);
        WaitUntil([&] { return PartsIn(out).size() >= 2; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
        child_process::KillChild(child);
        for (const fs::path& p : PartsIn(out))
            if (p != foreign) left.push_back(p);
    }
    ASSERT_EQ(left.size(), 1u) << "the kill left no part behind";

    const struct { const char* then; const char* child; bool part_stays; } kThen[] = {
        {"the next start", "BackupLeftoversChild.StartsUp", true},
        {"the next backup", "BackupLeftoversChild.BacksUpOnce", false},
    };
    for (const auto& c : kThen) {
        const pid_t next = child_process::StartSelf(c.child, settings);
        ASSERT_GT(next, 0);
        EXPECT_EQ(child_process::WaitChild(next), 0) << c.then;
        EXPECT_EQ(fs::exists(left[0]), c.part_stays) << c.then << ": " << left[0];
        EXPECT_TRUE(fs::exists(foreign)) << c.then;
        EXPECT_EQ(child_process::FileText(out / "notes.txt"), "mine") << c.then;
    }
    EXPECT_EQ(PartsIn(out), std::vector<fs::path>{foreign});
    EXPECT_TRUE(fs::exists(out / "qv.exe")) << "the backup after the kill was made";
    fs::remove_all(root);
}

}  // namespace
