// live_windows.cpp — see live_windows.h.
#include "live/ui/live_windows.h"

#include "core/ini_access.h"
#include "live/quote_list.h"
#include "live/ui/alert_grid_form.h"
#include "live/ui/alert_service.h"
#include "live/ui/my_alerts_form.h"
#include "live/ui/quote_list_form.h"
#include "shell/base/window_kinds.h"

#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<TQuoteRecordList> g_quote_list;

}  // namespace

TLiveWindowHost& LiveWindowHost() {
    static TLiveWindowHost host;
    return host;
}

void StartQuoteService() { g_quote_list = std::make_unique<TQuoteRecordList>(); }

void StopQuoteService() { g_quote_list.reset(); }

TQuoteRecordList* ProgramQuoteList() { return g_quote_list.get(); }

// Neither window opens without the main window's list it shows (before the
// main window first showed, or after it went): the toggle then does nothing
// and a workspace keeps the window's element as read.
TQVMDIBaseForm* CreateQuotesWindow(IShellHost& host) {
    if (!ProgramQuoteList()) return nullptr;
    auto* window = new TQuoteListForm;
    host.AdoptWindow(window);
    window->SetQuoteList(ProgramQuoteList());
    window->Initialize();
    return window;
}

TQVMDIBaseForm* CreateAlertsWindow(IShellHost& host) {
    if (!ProgramAlertList()) return nullptr;
    auto* window = new TAlertGridForm;
    host.AdoptWindow(window);
    window->SetAlertList(ProgramAlertList());
    window->Initialize();
    return window;
}

void RegisterLiveWindows() {
    TWindowKinds& kinds = WindowKinds();
    kinds.create_alerts_window = CreateAlertsWindow;
    kinds.create_quotes_window = CreateQuotesWindow;
    RegisterMyAlertsForm();
}

void RestoreWindowPosition(QWidget& window, const char* name) {
    const int width = ReadMainIniInteger(name, "Width", -1);
    const int height = ReadMainIniInteger(name, "Height", -1);
    // Nothing kept yet, or nothing a screen could show: the window stays as made.
    if (width < 50 || height < 50 || width > 10000 || height > 10000) return;
    const int left = ReadMainIniInteger(name, "Left", 0);
    const int top = ReadMainIniInteger(name, "Top", 0);
    if (left < -10000 || left > 10000 || top < -10000 || top > 10000) return;
    window.setGeometry(left, top, width, height);
}

void StoreWindowPosition(const QWidget& window, const char* name) {
    const QRect r = window.isMinimized() || window.isMaximized() ? window.normalGeometry() : window.geometry();
    if (!r.isValid()) return;
    WriteMainIniInteger(name, "Left", r.left());
    WriteMainIniInteger(name, "Top", r.top());
    WriteMainIniInteger(name, "Width", r.width());
    WriteMainIniInteger(name, "Height", r.height());
}
