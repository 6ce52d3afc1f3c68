// A settings write that fails on a full disk, seen from the main window: the
// user is told once, and the ticked menu item shows what was stored.
#include "core/file_safety.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "platform/tests/child_process_support.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/main_form.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TCommandId;

namespace {

TEST(SettingsOnAFullDisk, OpenLastWorkspaceTellsOnceAndItsTickFollowsTheStoredValue) {
    ShellTestApp();
    child_process::TSmallDisk disk("qv_shell_full_disk");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const fs::path base = disk.Folder();
    fs::create_directories(base / "bin");
    const std::string stored = "[Open]\nOpenLast=0\n";
    std::ofstream(base / "QV.INI") << stored;
    UseExeFolder((base / "bin").string() + "/");
    ReadGlobalOptions();
    {
        TScriptedPrompt prompt;
        StartFileSafety();  // as the program's start-up does
        TQuovaneMainForm main;
        main.HandleAppIdle();
        QAction* open_last = main.CommandAction(I::OpenLastWorkspaceAction);
        ASSERT_EQ(open_last->text(), "Open Last Workspace on Startup");
        ASSERT_FALSE(open_last->isChecked());
        disk.Fill();

        // Ticked from the Workspaces menu, twice: told once, never ticked.
        for (int i = 0; i < 2; ++i) {
            open_last->trigger();
            main.HandleAppIdle();
            EXPECT_FALSE(open_last->isChecked()) << "the next start would not open the last workspace";
        }
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_NE(prompt.messages[0].find("QV.INI"), std::string::npos) << prompt.messages[0];
        EXPECT_NE(prompt.messages[0].find("No space left on device"), std::string::npos) << prompt.messages[0];
        EXPECT_NE(prompt.messages[0].find("settings made now will not be kept"), std::string::npos);
        EXPECT_EQ(child_process::FileText(base / "QV.INI"), stored);

        // With room again the tick is kept, as the file now says.
        fs::remove(base / "filler");
        open_last->trigger();
        EXPECT_TRUE(open_last->isChecked());
        EXPECT_NE(child_process::FileText(base / "QV.INI").find("OpenLast=1"), std::string::npos);
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
    platform::SetProfileWriteNotifier(nullptr);
    UseExeFolder("");
}

}  // namespace
