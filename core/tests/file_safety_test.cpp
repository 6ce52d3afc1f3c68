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

TEST(KilledSaves, LeaveTheOldOrTheNewFileAndStartUpClearsTheRest) {
    const fs::path base = fs::temp_directory_path() / ("qv_killed_saves_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    fs::create_directories(base / "Groups");
    const fs::path workspace = base / "Groups" / "Killed.qvw";
    ASSERT_TRUE(SaveXmlDocument(*Workspace('a'), workspace.string()));
    const std::string a = SavedText('a'), b = SavedText('b');
    child_process::KillWhileSaving("SaveKillChild.*", {{"QV_KILL_SAVE_FILE", workspace.string()}},
                                   "QV_KILL_SAVE_READY", base / "ready", 12, std::chrono::milliseconds(40),
                                   [&](int round) {
                                       const std::string now = child_process::FileText(workspace);
                                       EXPECT_TRUE(now == a || now == b)
                                           << "round " << round << ": a torn file of " << now.size() << " bytes";
                                   });
    std::cout << "temporary files left by 12 kills: " << TempFilesUnder(base).size() << "\n";
    // The next start of a program clears them, and nothing else.
    const pid_t start = child_process::StartSelf("StartUpChild.*", {{"QV_STARTUP_BASE", base.string()}});
    ASSERT_GT(start, 0);
    EXPECT_EQ(child_process::WaitChild(start), 0);
    EXPECT_TRUE(TempFilesUnder(base).empty());
    EXPECT_TRUE(fs::exists(workspace));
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
