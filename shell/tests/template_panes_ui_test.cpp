// Chart > "Load Template..." on a real chart window in the real main window,
// the template chosen in the file dialog as a user chooses it: the panes it
// adds show tabbed, and every tab names its study at once, the tabs behind
// the shown one too.
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"

#include <QAction>
#include <QTabBar>
#include <gtest/gtest.h>

#include <string>

namespace template_panes_ui_test {

class TemplatePanes : public TStudiesMainWindowFixture {};

TEST_F(TemplatePanes, EveryPaneALoadedTemplateAddsNamesItsTabAtOnce) {
    // A template of three panes, tabbed, saved from Beta.
    for (int panes = 1; panes <= 3; ++panes) ASSERT_NO_FATAL_FAILURE(AddRsiPane(panes));
    if (!window_->TimeStudies().IsTabbed()) window_->ToggleTabbedStudies();
    ASSERT_TRUE(window_->TimeStudies().IsTabbed());
    const std::string path = GetTemplatesFolder() + "/three panes.tpl";
    ASSERT_TRUE(window_->SaveTemplate(path));

    // Gamma, without panes, takes it from the Chart menu.
    ASSERT_NO_FATAL_FAILURE(ShowChartMaximized(1));
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 0);
    main_->UpdateCommandStates();
    QAction* item = main_->CommandAction(TCommandId::LoadTemplateMenuItem);
    ASSERT_TRUE(item && item->isEnabled());
    bool chosen = false;
    WhenModalShown([&](QWidget* w) { chosen = ChooseInFileDialog(w, path).took; });
    item->trigger();
    ASSERT_TRUE(chosen);
    QApplication::processEvents();
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 3);
    QTabBar* tabs = window_->IndicatorTabControl();
    ASSERT_EQ(tabs->count(), 3);
    ASSERT_TRUE(tabs->isVisible());
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_NE(tabs->tabText(i).toStdString(), "No Data") << "tab " << i;
        EXPECT_FALSE(tabs->tabText(i).isEmpty()) << "tab " << i;
    }
}

}  // namespace template_panes_ui_test
