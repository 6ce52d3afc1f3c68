// Saves that a kill cannot tear, and the start-up that clears what killed
// saves left behind; failed settings writes told through the prompt.
#include "core/file_safety.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/xml_attr.h"
#include "platform/file_replace.h"
#include "platform/tests/child_process_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A workspace-like document large enough that a save takes a while; `mark`
// tells the versions apart.
std::unique_ptr<pugi::xml_document> Workspace(char mark) {
    auto doc = NewXmlDocument();
    pugi::xml_node ws = doc->append_child("QV6").append_child("Workspace");
    for (int i = 0; i < 4000; ++i) {
        pugi::xml_node chart = ws.append_child("chart");
        chart.append_attribute("version") = std::string(1, mark).c_str();
        chart.append_attribute("n") = i;
        chart.append_attribute("text") = std::string(40, mark).c_str();
    }
    return doc;
}

std::string SavedText(char mark) {
    std::ostringstream out;
    Workspace(mark)->save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// Our temporary files anywhere under `folder`.
std::vector<fs::path> TempFilesUnder(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (platform::IsReplacementTempName(e.path().filename().string())) out.push_back(e.path());
    return out;
}

// The child that saves two versions of one workspace in turn until it is killed.
TEST(SaveKillChild, SavesUntilKilled) {
    const std::string path = child_process::ChildSetting("QV_KILL_SAVE_FILE");
    if (path.empty()) GTEST_SKIP() << "run by KilledSaves.LeaveTheOldOrTheNewFileAndStartUpClearsTheRest";
    const auto a = Workspace('a'), b = Workspace('b');
    for (int n = 0;; ++n) {
        ASSERT_TRUE(SaveXmlDocument(n % 2 ? *b : *a, path));
        if (n == 0) std::ofstream(child_process::ChildSetting("QV_KILL_SAVE_READY")) << "saving";
    }
}

// The child that starts as a program does, on the base folder given.
TEST(StartUpChild, StartsOnTheBaseFolder) {
    const std::string base = child_process::ChildSetting("QV_STARTUP_BASE");
    if (base.empty()) GTEST_SKIP() << "run by KilledSaves.LeaveTheOldOrTheNewFileAndStartUpClearsTheRest";
    UseExeFolder(base + "/bin/");
    StartFileSafety();
}

// Saves killed in a workspace group and three levels down, in a market's
// matrix cycles: each file is old or new, and the next start clears every
// temporary file left, at any depth, and nothing else.
TEST(KilledSaves, LeaveTheOldOrTheNewFileAndStartUpClearsTheRest) {
    const fs::path base = fs::temp_directory_path() / ("qv_killed_saves_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    const fs::path targets[] = {base / "Groups" / "Killed.qvw", base / "MatrixCycles" / "Markets" / "Gold" / "Cycle1.mc"};
    const std::string a = SavedText('a'), b = SavedText('b');
    for (const fs::path& target : targets) {
        fs::create_directories(target.parent_path());
        ASSERT_TRUE(SaveXmlDocument(*Workspace('a'), target.string()));
        child_process::KillWhileSaving("SaveKillChild.*", {{"QV_KILL_SAVE_FILE", target.string()}},
                                       "QV_KILL_SAVE_READY", base / "ready", 12, std::chrono::milliseconds(40),
                                       [&](int round) {
                                           const std::string now = child_process::FileText(target);
                                           EXPECT_TRUE(now == a || now == b) << target << " round " << round
                                                                             << ": a torn file of " << now.size()
                                                                             << " bytes";
                                       });
    }
    // One left for certain three levels down, by a process of this machine that is gone.
    child_process::LeaveKilledSaveTemp(targets[1].parent_path(), "Cycle1.mc", child_process::GoneProcess());
    std::cout << "temporary files left by the kills: " << TempFilesUnder(base).size() << "\n";

    // The next start of a program clears them, and nothing else.
    const pid_t start = child_process::StartSelf("StartUpChild.*", {{"QV_STARTUP_BASE", base.string()}});
    ASSERT_GT(start, 0);
    EXPECT_EQ(child_process::WaitChild(start), 0);
    EXPECT_EQ(TempFilesUnder(base), std::vector<fs::path>{});
    for (const fs::path& target : targets) EXPECT_TRUE(fs::exists(target)) << target;
    fs::remove_all(base);
}

TEST(SettingsWriteFailures, ReachTheUserThroughThePromptOnce) {
    child_process::TSmallDisk disk("qv_settings_disk");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    fs::create_directories(disk.Folder() / "bin");
    std::ofstream(disk.Folder() / "QV.INI") << "[Open]\nOpenLast=0\n";
    UseExeFolder((disk.Folder() / "bin").string() + "/");
    disk.Fill();
    TScriptedPrompt prompt;
    StartFileSafety();
    EXPECT_FALSE(WriteMainIniBool("Open", "OpenLast", true));
    EXPECT_FALSE(WriteMainIniInteger("Window", "left", 10));
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("QV.INI"), std::string::npos) << prompt.messages[0];
    EXPECT_NE(prompt.messages[0].find("settings made now will not be kept"), std::string::npos);
    EXPECT_FALSE(ReadMainIniBool("Open", "OpenLast", false));
    platform::SetProfileWriteNotifier(nullptr);
    UseExeFolder("");
}

}  // namespace
