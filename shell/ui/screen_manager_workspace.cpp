// screen_manager_workspace.cpp — the screen manager's workspace file: writing
// and reading it, the workspace commands, copying and pasting a chart, and
// the roads into the workspace dialog. See screen_manager.h.
#include "shell/ui/screen_manager.h"

#include "core/damaged_file.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/xml_attr.h"
#include "platform/file_lookup.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/shell_prompts.h"
#include "shell/base/window_kinds.h"
#include "shell/workspace_file.h"
#include "shell/workspace_folders.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && (a == b || fs::equivalent(a, b, ec));
}

// The stored path may carry another system's separators or case; converted at use only.
std::string DefaultWorkspace() {
    const std::string stored = ReadIniString(GetMainIniName(), "Open", "DefaultWorkspace", "");
    if (stored.empty()) return {};
    return platform::ResolvePathNoCase(fs::path(platform::NativeSeparators(stored))).string();
}
void SetDefaultWorkspace(const std::string& path) { WriteIniString(GetMainIniName(), "Open", "DefaultWorkspace", path); }

// Restores the cursor and the drawing of a widget whatever happens.
class TBusyScope {
public:
    explicit TBusyScope(QWidget* frozen) : frozen_(frozen) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        if (frozen_) frozen_->setUpdatesEnabled(false);
    }
    ~TBusyScope() {
        if (frozen_) frozen_->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    QWidget* frozen_;
};

const char* kUnsavedSwingsQuestion =
    " One or more of the charts in this workspace\n\r"
    "contain swings that have not been saved.\n\r"
    "Do you want to cancel the current save operation\n\r"
    "so you can save the swing file(s)?";
}  // namespace

// ---- writing ----

bool TScreenManager::WriteWorkspaceFile(const std::string& path) {
    // A relative name would land in whatever folder the process stands in,
    // and be stored as the workspace to open next time from anywhere.
    if (!fs::path(path).is_absolute()) {
        ShowMessageBox("Unable to save the workspace \"" + path + "\": it names no folder.");
        return false;
    }
    TWorkspaceHeader header;
    header.last_bars = last_bar_display_;
    header.pdl = main_form_->PdlAction()->isChecked();
    header.dpl = main_form_->DplAction()->isChecked();
    pugi::xml_node workspace;
    auto doc = NewWorkspaceDocument(header, workspace);
    std::vector<std::pair<pugi::xml_node, std::string>> written;
    // The windows whose element went in; they count as saved once the file is on disk whole.
    std::vector<QPointer<TQVMDIBaseForm>> in_file;
    const TQVMDIBaseForm* selected = CurrentTabWindow();
    pugi::xml_node selected_element;
    for (int i = 0; i < tab_bar_->count(); ++i) {
        TQVMDIBaseForm* w = WindowOfTab(i);
        if (!w) continue;
        const pugi::xml_node last = workspace.last_child();
        try {
            w->WriteElement(workspace);
        } catch (const std::exception&) {
            Log().LogError("Error saving window\"" + w->UserTitle() + "\" ");
        }
        if (workspace.last_child() != last) {
            written.emplace_back(workspace.last_child(), std::to_string(w->Handle()));
            in_file.emplace_back(w);
            if (w == selected) selected_element = workspace.last_child();
        }
    }
    unopened_windows_.WriteInto(workspace, written);
    // Kept elements of windows that did not open stand among the windows':
    // the selected window is named by its own element's place.
    SetSelectedElement(workspace, selected_element);
    // What the damaged file held beyond the windows read from it is in no
    // window now: the file goes aside whole before it is written over.
    std::string kept;
    if (SameFile(path, damaged_file_)) {
        const TDamagedCopy copy = KeepDamagedFile(path, "workspace");
        if (!copy.may_replace) {
            ShowMessageBox(copy.refusal);
            return false;
        }
        kept = copy.copy;
        damaged_file_.clear();
    }
    const std::string kept_text =
        kept.empty() ? std::string()
                     : " The damaged workspace, with every window it held, is kept as \"" + kept + "\".";
    const bool existed = FileExists(path);
    std::string why;
    if (!SaveXmlDocument(*doc, path, &why)) {
        // The windows keep their changes: the next close asks again.
        ShowMessageBox("Unable to save the workspace \"" + path + "\": " + why + "." +
                       (existed ? " The file as it was is kept." : "") + kept_text);
        return false;
    }
    for (const QPointer<TQVMDIBaseForm>& w : in_file)
        if (w) w->MarkSaved();
    workspace_file_ = path;
    SetDefaultWorkspace(path);
    UpdateMainCaption();
    if (!kept.empty()) ShowMessageBox("The workspace \"" + path + "\" is saved." + kept_text);
    return true;
}

void TScreenManager::SaveWorkspace() {
    if (workspace_file_.empty()) {
        SaveWorkspaceAs();
        UpdateMainCommands();
        return;
    }
    if (HasUnsavedSwings() && ShowMessageDialog(kUnsavedSwingsQuestion, TMsgDlgType::mtConfirmation,
                                                kBtnYes | kBtnNo) == kMrYes)
        return;
    WriteWorkspaceFile(workspace_file_);
    UpdateMainCommands();
}

void TScreenManager::SaveWorkspaceAs() {
    if (HasUnsavedSwings() && ShowMessageDialog(kUnsavedSwingsQuestion, TMsgDlgType::mtConfirmation,
                                                kBtnYes | kBtnNo) == kMrYes)
        return;
    const std::string start = workspace_file_.empty() ? GetGroupsFolder()
                                                      : fs::path(workspace_file_).parent_path().string();
    std::string path;
    {
        TManageWorkspacesForm dialog(main_form_);
        dialog.SetSaveMode();
        dialog.SetFolder(start);
        dialog.SelectFile(workspace_file_);
        if (dialog.exec() == QDialog::Accepted) path = dialog.SavePath();
    }
    if (!path.empty()) WriteWorkspaceFile(path);
    UpdateMainCommands();
}

// ---- reading ----

void TScreenManager::ReadWorkspaceFile(const std::string& path, bool connected) {
    if (!FileExists(path)) return;
    std::unique_ptr<TLoadedWorkspace> loaded;
    {
        TBusyScope busy(nullptr);
        loaded = LoadWorkspaceFile(path);
    }
    const bool damaged = loaded->status == TLoadedWorkspace::Status::Unreadable ||
                         loaded->status == TLoadedWorkspace::Status::Damaged;
    damaged_file_ = damaged ? path : std::string();
    if (loaded->status == TLoadedWorkspace::Status::Unreadable) {
        ShowMessageBox("Unable to open \"" + path + "\"");
        return;
    }
    std::vector<QPointer<TQVMDIBaseForm>> opened;
    {
        TBusyScope busy(main_form_->MdiArea());
        if (loaded->workspace) opened = ReadWorkspaceElement(loaded->windows, loaded->header, connected);
        workspace_file_ = path;
        UpdateMainCaption();
    }
    QCoreApplication::processEvents();
    // The workspace stands: every window read, the selected one in front,
    // the area's scroll bars as the windows leave them. The charts show
    // here the ranges they were saved with; the sizes they passed through
    // while the others opened scaled nothing.
    SettleRestoredRanges(opened);
    if (loaded->status == TLoadedWorkspace::Status::Damaged)
        ShowMessageBox("The workspace \"" + path + "\" is damaged (" + loaded->problem +
                       "); the windows stored before the damage have been opened.");
}

void TScreenManager::SettleRestoredRanges(const std::vector<QPointer<TQVMDIBaseForm>>& windows) {
    for (const QPointer<TQVMDIBaseForm>& w : windows)
        if (auto* chart = dynamic_cast<IChartWindow*>(w.data()); chart && !w->IsClosed()) chart->SettleRestoredRange();
}

std::vector<QPointer<TQVMDIBaseForm>> TScreenManager::ReadWorkspaceElement(const std::vector<pugi::xml_node>& windows,
                                                                          const TWorkspaceHeader& header,
                                                                          bool connected) {
    // A long list shows the progress window over the main window, 5 pixels below its top.
    std::unique_ptr<IProgressWindow> progress;
    if (windows.size() >= 4 && ShellPrompts().Progress.Filled()) progress = ShellPrompts().Progress(main_form_);
    if (progress) {
        QWidget* w = progress->Widget();
        progress->SetMax(static_cast<int>(windows.size()));
        const QRect main = main_form_->geometry();
        w->move(main.left() + (main.width() - w->width()) / 2, main.top() + 5);
        w->show();
        QCoreApplication::processEvents();
    }
    // The windows take the states they were saved in: while they are read,
    // the area does not maximize a window it activates because the one
    // before was maximized.
    QMdiArea* area = main_form_->MdiArea();
    const bool area_maximizes = !area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    struct TRestoreOption {
        QMdiArea* area;
        bool maximizes;
        ~TRestoreOption() { area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximizes); }
    } restore_option{area, area_maximizes};
    // An element that opens no window is kept for the next save, after the windows read before it.
    unopened_windows_.Clear();
    std::vector<std::string> read_before;
    // The window each element opened, by the element's place.
    std::vector<QPointer<TQVMDIBaseForm>> opened_by_element;
    for (const pugi::xml_node& element : windows) {
        opened_by_element.emplace_back();
        if (progress) progress->StepIt();
        const std::string_view name = element.name();
        TQVMDIBaseForm* opened = nullptr;
        if (name == "chart") {
            opened = OpenChartElement(element, connected);
        } else if (name == "alertGrid" || name == "quoteList") {
            TQVMDIBaseForm* w = name == "alertGrid" ? ToggleAlertsWindow() : ToggleQuotesWindow();
            // A second element of the kind closes the window the first opened: read, not kept.
            if (w && w->IsClosed()) continue;
            if (w) {
                w->LoadFromElement(element);
                SetWindowTitle(w->Handle(), w->UserTitle());  // the tab shows the stored title
                opened = w;
            }
        }
        opened_by_element.back() = opened;
        if (opened) read_before.push_back(std::to_string(opened->Handle()));
        else unopened_windows_.Keep(element, read_before);
    }
    main_form_->PdlAction()->setChecked(header.pdl);
    main_form_->DplAction()->setChecked(header.dpl);
    // The selected element's window, when it opened: the tab of an element
    // that did not open is none of the other windows'.
    const int selected = header.selected_index;
    TQVMDIBaseForm* front = selected >= 0 && selected < static_cast<int>(opened_by_element.size())
                                ? opened_by_element[static_cast<size_t>(selected)].data()
                                : nullptr;
    if (front && !front->IsClosed() && TabOf(front) >= 0) {
        tab_bar_->setCurrentIndex(TabOf(front));
        // The selected window comes to the front as it was saved: a
        // minimized one stays minimized.
        area->setActiveSubWindow(front);
        front->raise();
    }
    NotifyAlertsChanged();
    UpdateMainCommands();
    return opened_by_element;
}

TQVMDIBaseForm* TScreenManager::OpenChartElement(const pugi::xml_node& element, bool connected) {
    const auto& create = WindowKinds().create_chart_window;
    TQVMDIBaseForm* w = create ? create(*this, main_form_) : nullptr;
    auto* chart = dynamic_cast<IChartWindow*>(w);
    if (!chart) {
        delete w;
        Log().LogError("Unable to open chart: chart windows are not available");
        return nullptr;
    }
    AdoptWindow(w);
    std::string reason;
    bool ok = false;
    try {
        ok = chart->LoadChartElement(element, connected, reason);
    } catch (const std::exception& e) {
        if (reason.empty()) reason = e.what();
    }
    if (!ok) {
        // A window that never showed its chart has nothing to ask about.
        w->CloseUnasked();
        Log().LogError("Unable to open chart: " + reason);
        return nullptr;
    }
    w->UpdateCaption();
    AddWindowTab(w);
    return w;
}


void TScreenManager::OpenLastWorkspace(bool connected) {
    const std::string path = DefaultWorkspace();
    if (!path.empty()) ReadWorkspaceFile(path, connected);
}

void TScreenManager::OpenWorkspace() {
    if (!CloseWorkspace()) return;
    std::string path;
    {
        std::unique_ptr<TManageWorkspacesForm> dialog(CreateWorkspaceDialog());
        dialog->SetOpenMode();
        if (dialog->exec() == QDialog::Accepted) path = dialog->SelectedPath();
    }
    if (!path.empty()) {
        ReadWorkspaceFile(path, true);
        SetDefaultWorkspace(workspace_file_);
    }
    UpdateMainCommands();
}

void TScreenManager::NewWorkspace() {
    if (CloseWorkspace()) StartNewWorkspace();
}

// ---- copy and paste ----

bool TScreenManager::CanCopyChart() const {
    TQVMDIBaseForm* w = CurrentTabWindow();
    return w && dynamic_cast<IChartWindow*>(w);
}

bool TScreenManager::CanPasteChart() const { return FileExists(CopyChartFilePath()); }

void TScreenManager::CopyChart() {
    pugi::xml_node copy;
    auto doc = NewCopyChartDocument(copy);
    TQVMDIBaseForm* w = CurrentTabWindow();
    if (!w || !dynamic_cast<IChartWindow*>(w)) return;
    try {
        w->WriteElement(copy);
    } catch (const std::exception&) {
        Log().LogError("Error while copying chart");
    }
    const std::string path = CopyChartFilePath();
    std::string why = "no temporary folder";
    if (path.empty() || !SaveXmlDocument(*doc, path, &why)) Log().LogError("Unable to write \"" + path + "\": " + why);
    UpdateMainCommands();
}

void TScreenManager::PasteChart() {
    const std::string path = CopyChartFilePath();
    if (!FileExists(path)) {
        Log().LogError("Copied chart not found");
        return;
    }
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        Log().LogError("Unable to open \"" + path + "\"");
        return;
    }
    const pugi::xml_node copy = FindFirstElement(doc, "copy");
    const pugi::xml_node element = copy.first_child().type() == pugi::node_element ? copy.first_child() : pugi::xml_node();
    if (!element) {
        Log().LogError("Copied chart not found");
        return;
    }
    // The content without the copied window's attributes: the pasted window
    // opens in its own size, untitled, with its own new id, a title bar below
    // and right of where the original was, as cascading would put it, so it
    // never hides the original exactly.
    pugi::xml_document pasted;
    pugi::xml_node chart = pasted.append_child("chart");
    for (pugi::xml_node child : element.children()) chart.append_copy(child);
    const int step = CascadeStep();
    chart.append_attribute("left") = std::clamp(ReadXmlInt(element, "left", 0), 0, 10000) + step;
    chart.append_attribute("top") = std::clamp(ReadXmlInt(element, "top", 0), 0, 10000) + step;
    if (TQVMDIBaseForm* w = OpenChartElement(chart, true)) {
        // In no file yet: its close asks as a new chart's does.
        if (auto* pasted = dynamic_cast<IChartWindow*>(w)) pasted->ForgetSavedElement();
        KeepInsideArea(w);
        // Placed: the copied range is laid out where the window stands.
        SettleRestoredRanges({w});
    }
    UpdateMainCommands();
}

// ---- dialogs ----

TManageWorkspacesForm* TScreenManager::CreateWorkspaceDialog() {
    std::string name = DefaultWorkspace();
    if (!FileExists(name)) name.clear();
    const std::string start = name.empty() ? GetGroupsFolder() : fs::path(name).parent_path().string();
    auto* dialog = new TManageWorkspacesForm(main_form_);
    dialog->SetFolder(start);
    dialog->SelectFile(name);
    return dialog;
}

std::string TScreenManager::ChooseWorkspaceGroup() {
    std::unique_ptr<TManageWorkspacesForm> dialog(CreateWorkspaceDialog());
    dialog->SetGroupsMode();
    return dialog->exec() == QDialog::Accepted ? dialog->Folder() : std::string();
}

void TScreenManager::DeleteWorkspaceDialog() {
    TManageWorkspacesForm dialog(main_form_);
    dialog.SetFolder(GetGroupsFolder());
    dialog.SetDeleteMode();
    dialog.exec();
}
