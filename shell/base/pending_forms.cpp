// pending_forms.cpp — see pending_forms.h.
#include "shell/base/pending_forms.h"

#include "core/log.h"
#include "core/ui/tool_window_places.h"

#include <QWidget>

void LogNotBuiltYet(const std::string& name) { Log().LogInfo(name + " is not built yet"); }

TPendingForms& PendingForms() {
    static TPendingForms forms;
    return forms;
}

QWidget* ShowKeptWindow(QPointer<QWidget>& kept, const TWindowMaker& maker, IShellHost& host, QWidget* owner) {
    // A QPointer turns null when its widget is destroyed, so a window its owner has freed is made
    // again here; the second test covers a maker that is unfilled or returns none.
    if (!kept) kept = maker(host, owner);
    if (!kept) return nullptr;
    ShowToolWindow(kept);
    return kept;
}

bool ShowStartupWindow(const TStartupWindow& window) {
    QWidget* w = window();
    if (!w) return false;
    ShowToolWindow(w);
    return true;
}
