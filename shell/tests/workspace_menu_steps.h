// workspace_menu_steps.h — the steps the workspace tests take as a user
// does: a main window's menu item found by its caption, and a workspace
// file opened through "Open Workspace..." and its dialog.
#pragma once
#include "core/ui/file_list_boxes.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>

// The main window's action whose caption is `text` (with its '&'), or none.
inline QAction* MenuAction(TQuovaneMainForm& main, const QString& text) {
    for (QAction* a : main.findChildren<QAction*>())
        if (a->text() == text) return a;
    return nullptr;
}

// "Open Workspace..." from the Workspaces menu, `file` picked in the dialog.
inline void OpenWorkspaceThroughTheMenu(TQuovaneMainForm& main, const std::filesystem::path& file) {
    WhenModalShown([file](QWidget* w) {
        auto* d = qobject_cast<TManageWorkspacesForm*>(w);
        ASSERT_NE(d, nullptr);
        d->SetFolder(file.parent_path().string());
        d->FileList->SelectName(QString::fromStdString(file.filename().string()));
        QListWidgetItem* item = d->FileList->currentItem();
        ASSERT_NE(item, nullptr);
        emit d->FileList->itemDoubleClicked(item);
    });
    QAction* open = MenuAction(main, "&Open Workspace...");
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
}
