// key_map_filter.h — the application-wide key hook: an event filter on the
// application that hands every key press to the key map (DecideKey) before
// the focused control or any shortcut sees it.
//
// Qt offers a key first as a ShortcutOverride event to the focused object,
// then matches the shortcuts when nobody accepted the override, and only
// then delivers the KeyPress. The filter decides at the ShortcutOverride: a
// key the map consumes is accepted there and swallowed at its KeyPress, so
// no shortcut of the same key fires; a key the map leaves unconsumed goes on
// to the shortcuts and the focused control as usual. A KeyPress that came
// without an override (sent straight to a widget) is decided at the
// KeyPress. Each press runs at most one command, however far Qt propagates
// the event up the widget tree and however many overrides Qt sends for it.
#pragma once
#include "shell/key_map.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// What the filter asks of the main window.
class IKeyCommandRunner {
public:
    virtual ~IKeyCommandRunner() = default;
    // The state the map decides on, gathered at the moment of the key. The
    // filter sets update_key_busy itself.
    virtual TKeyContext KeyContext() const = 0;
    // Runs the decided command exactly as its menu item, action or button
    // does; `key` for the commands that look at the key itself (the marker's
    // keys, the pivot edits).
    virtual void RunKeyCommand(const TKeyDecision& decision, const TKeyPress& key) = 0;
    // The status panels show the active pane's hot bar.
    virtual void RefreshStatusPanels() = 0;
    // The window whose keys the map decides; keys typed into another window
    // (a dialog, a tool window) are that window's own. None: every key.
    virtual QWidget* KeyWindow() const { return nullptr; }
};

// The key of a Qt key event as the map knows it (see key_map.h).
TKeyPress KeyPressFromEvent(const QKeyEvent& event);
// The key's Windows-style virtual-key code, as the keyboard marker and the
// pivot edits take it (M 77, Home 36, Left 37, Delete 46, ...); 0 for keys
// without one here.
int VirtualKeyCode(TKey key);

class TKeyMapFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removed when destroyed.
    explicit TKeyMapFilter(IKeyCommandRunner& runner, QObject* parent = nullptr);
    ~TKeyMapFilter() override;

    // True while a U runs: a U pressed meanwhile (while the update pumps
    // events) is ignored.
    bool UpdateKeyBusy() const { return update_key_busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Decides the key, runs the command and refreshes the panels; true when consumed.
    bool Handle(const QKeyEvent& event);
    bool SameDelivery(QObject* watched, const QKeyEvent& event) const;

    IKeyCommandRunner& runner_;
    bool update_key_busy_ = false;

    // The event last decided, to know it again when Qt hands it on to the
    // receiver's parents.
    const QEvent* last_event_ = nullptr;
    int last_type_ = 0;
    int last_key_ = 0;
    int last_modifiers_ = 0;
    QPointer<QObject> last_receiver_;
    bool last_consumed_ = false;

    // The override decided and not yet followed by its KeyPress, its release
    // or its shortcut.
    bool override_pending_ = false;
    int pending_key_ = 0;
    int pending_modifiers_ = 0;
    bool pending_repeat_ = false;
    bool pending_consumed_ = false;
};
