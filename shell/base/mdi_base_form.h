// mdi_base_form.h — the base of every window inside the main window (chart,
// alerts and quotes windows): its tie to the screen manager (seen through the
// host interface), its title, its element of the workspace file and its undo
// copies.
#pragma once
#include "shell/base/leave_steps.h"
#include "shell/base/shell_host.h"
#include "shell/base/undo_manager.h"

#include <QMdiSubWindow>
#include <pugixml.hpp>

#include <memory>
#include <string>

// The size every window of the main window opens at; cascading never makes one smaller.
inline constexpr int kBaseFormWidth = 532;
inline constexpr int kBaseFormHeight = 322;

class TQVMDIBaseForm : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TQVMDIBaseForm(QWidget* parent = nullptr);
    ~TQVMDIBaseForm() override;

    // True once the window has agreed to close (it is freed later).
    bool IsClosed() const { return closed_; }
    // Closes the window without its close question: one that never showed
    // what it was made for (a chart that could not open), or one whose way
    // out has asked everything already.
    void CloseUnasked();

    // A number that identifies the window for its tab while it lives.
    quint64 Handle() const { return handle_; }

    // The screen manager sets itself before it uses the window; none until then.
    void SetScreenManager(IShellHost* host) { host_ = host; }
    IShellHost* Host() const { return host_; }

    const std::string& UserTitle() const { return user_title_; }
    void SetUserTitle(const std::string& title) { user_title_ = title; }
    // The caption is the user's title when there is one, else the default title.
    void UpdateCaption();

    // ---- what each kind of window overrides ----
    virtual std::string DefaultTitle() const { return {}; }
    virtual void ReadPlacement(const pugi::xml_node& element);
    virtual void AlertsChanged() {}
    virtual int WindowType() const { return -1; }
    virtual std::string ElementName() const { return {}; }
    virtual void Refresh() {}
    // Adds this window's element to `parent`; a failure is logged and the
    // element left out, so one bad window never costs the others.
    virtual void WriteElement(pugi::xml_node parent);
    virtual void WritePlacement(pugi::xml_node element);
    virtual void WriteContent(pugi::xml_node /*element*/) {}
    virtual bool LoadFromElement(const pugi::xml_node& element);
    virtual void WriteUndo(pugi::xml_node /*element*/) {}
    virtual void ReadUndo(const pugi::xml_node& /*element*/) {}
    // True when the window holds changes the workspace has not saved.
    virtual bool IsModified() const { return false; }
    // Told once the element this window wrote is on disk whole: only then are
    // its changes saved. Writing an element alone saves nothing, as the file
    // it went into may still fail.
    virtual void MarkSaved() {}
    // The window's own questions of a way out (what it keeps in files of its
    // own, the windows working on it), asked before anything closes: a Yes
    // saves at once, a No adds what it drops to `steps`, run only once every
    // question of the way out is answered. False (Cancel, a save that did not
    // happen, the user told why) keeps the window and the workspace open.
    virtual bool AskBeforeLeaving(TLeaveSteps& /*steps*/) { return true; }

    // status: 0 normal, 1 minimized, 2 maximized; a width or height below 0 keeps the current one.
    void SetPlacement(int left, int width, const std::string& user_title, int status, int height, int top);

    void SaveUndoSnapshot();
    void UndoLast();
    bool CanUndo() const { return undo_ && undo_->CanUndo(); }
    TUndoManager& UndoManager() { return *undo_; }

    // The bounds the window has when it is neither minimized nor maximized:
    // the area keeps none for its windows, so the form keeps them itself.
    QRect NormalBounds() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Asked before the window closes by the user; false keeps it open. Its
    // own questions first, then what their answers drop.
    virtual bool CloseQuery();

private:
    // After a refused close: the title bar learns again what is under the pointer.
    void RenewTitleBarHover();

    static quint64 next_handle_;
    quint64 handle_;
    IShellHost* host_ = nullptr;
    std::string user_title_;
    std::unique_ptr<TUndoManager> undo_;
    bool tab_removed_ = false;
    bool closed_ = false;
    bool closing_unasked_ = false;
    QRect normal_bounds_;
};
