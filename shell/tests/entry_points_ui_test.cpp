// The main window as the program starts it, every subsystem registered: each
// control whose command comes with another part of the program (the entry
// points of the command table) has that command, so none of them is left
// telling the log it is not built yet.
#include "chart/ui/chart_window_services.h"
#include "core/global_options.h"
#include "live/ui/scan_forms.h"
#include "live/ui/scan_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/command_table.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_start.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class EntryPoints : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        ReadGlobalOptions();
        // The registrations of the program's start-up, in its order.
        ClearStartupFormMakers();
        RegisterToolsWindows();
        RegisterSwings();
        RegisterStudies();
        RegisterScanForms();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();  // frees the start-up windows
        StopProgramServices();
        SetScanHost(nullptr);
        StudyServices() = TStudyServices{};
        PendingForms() = {};
        ClearStartupFormMakers();
        TDemoChartFixture::TearDown();
    }

    std::unique_ptr<TQuovaneMainForm> main_;
};

}  // namespace

TEST_F(EntryPoints, EveryEntryPointControlHasItsCommandAtStartUp) {
    std::string missing;
    int entry_points = 0;
    for (const TCommandRow& row : CommandTable()) {
        if (!(row.flags & kEntryPoint)) continue;
        ++entry_points;
        if (!main_->HasCommandEntry(row.id)) missing += " " + std::string(CommandName(row.id));
    }
    EXPECT_GT(entry_points, 0);
    EXPECT_TRUE(missing.empty()) << "only logging that they are not built yet:" << missing;
}
