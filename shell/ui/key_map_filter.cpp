// key_map_filter.cpp — the key hook on the application's events.
#include "shell/ui/key_map_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

namespace {

TKey KeyFromQt(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<TKey>(static_cast<int>(TKey::kA) + (key - Qt::Key_A));
    if (key >= Qt::Key_1 && key <= Qt::Key_4)
        return static_cast<TKey>(static_cast<int>(TKey::k1) + (key - Qt::Key_1));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<TKey>(static_cast<int>(TKey::kF1) + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_PageUp: return TKey::kPageUp;
    case Qt::Key_PageDown: return TKey::kPageDown;
    case Qt::Key_Home: return TKey::kHome;
    case Qt::Key_End: return TKey::kEnd;
    case Qt::Key_Left: return TKey::kLeft;
    case Qt::Key_Right: return TKey::kRight;
    case Qt::Key_Up: return TKey::kUp;
    case Qt::Key_Down: return TKey::kDown;
    case Qt::Key_Delete: return TKey::kDelete;
    case Qt::Key_Space: return TKey::kSpace;
    case Qt::Key_Comma: case Qt::Key_Less: return TKey::kComma;
    case Qt::Key_Period: case Qt::Key_Greater: return TKey::kPeriod;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return TKey::kBracketLeft;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return TKey::kBracketRight;
    case Qt::Key_Plus: return TKey::kPlus;
    case Qt::Key_Minus: return TKey::kMinus;
    default: return TKey::kOther;
    }
}

bool IsAncestor(const QObject* ancestor, const QObject* object) {
    for (const QObject* o = object ? object->parent() : nullptr; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Runs the U key's update with the busy flag up, even when it throws.
class TBusy {
public:
    explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusy() { flag_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;
private:
    bool& flag_;
};

// A key on its way to a widget of another top-level window than the main
// window, or to the window system's window while another window is active: a
// letter typed into a dialog's field must reach the field, not the chart.
bool ForAnotherWindow(QObject* receiver, QWidget* own) {
    if (!own) return false;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() != own;
    QWidget* active = QApplication::activeWindow();
    return active && active != own;
}

// A key that edits or moves in the text box holding the keyboard: it is the
// box's, not a command's (Ctrl+A selects the text, an arrow moves the cursor,
// a page key steps a spin box's value).
bool EditsFocusedText(const QKeyEvent& event) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    const auto* combo = qobject_cast<const QComboBox*>(focus);
    const bool stepping = qobject_cast<const QAbstractSpinBox*>(focus) || combo;
    const bool text = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
                      qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
                      (combo && combo->isEditable());
    if (!text && !stepping) return false;
    switch (event.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return stepping && !event.modifiers().testFlag(Qt::AltModifier);
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Delete: case Qt::Key_Backspace:
        return text;
    default: break;
    }
    if (!text) return false;
    for (const QKeySequence::StandardKey edit : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                                 QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (event.matches(edit)) return true;
    // What types a character (a letter, a digit, a sign) without Ctrl.
    const QString typed = event.text();
    return !event.modifiers().testFlag(Qt::ControlModifier) && !typed.isEmpty() && typed.front().isPrint();
}

}  // namespace

TKeyPress KeyPressFromEvent(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    TKeyPress k;
    k.key = KeyFromQt(event.key());
    k.shift = m.testFlag(Qt::ShiftModifier);
    k.ctrl = m.testFlag(Qt::ControlModifier);
    k.alt = m.testFlag(Qt::AltModifier);
    k.keypad = m.testFlag(Qt::KeypadModifier);
    k.first_press = !event.isAutoRepeat();
    return k;
}

int VirtualKeyCode(TKey key) {
    if (key >= TKey::kA && key <= TKey::kZ) return 'A' + (static_cast<int>(key) - static_cast<int>(TKey::kA));
    switch (key) {
    case TKey::kEnd: return 35;
    case TKey::kHome: return 36;
    case TKey::kLeft: return 37;
    case TKey::kUp: return 38;
    case TKey::kRight: return 39;
    case TKey::kDown: return 40;
    case TKey::kDelete: return 46;
    default: return 0;
    }
}

TKeyMapFilter::TKeyMapFilter(IKeyCommandRunner& runner, QObject* parent) : QObject(parent), runner_(runner) {
    qApp->installEventFilter(this);
}

TKeyMapFilter::~TKeyMapFilter() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TKeyMapFilter::SameDelivery(QObject* watched, const QKeyEvent& event) const {
    if (&event != last_event_ || event.type() != last_type_ || event.key() != last_key_ ||
        static_cast<int>(event.modifiers()) != last_modifiers_ || !last_receiver_)
        return false;
    // Qt hands an event nobody accepted on to the receiver's parents, and a
    // window's event on to its widget.
    return IsAncestor(watched, last_receiver_) || qobject_cast<QWindow*>(last_receiver_.data()) != nullptr;
}

bool TKeyMapFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease || type == QEvent::Shortcut) {
        // The press is over: released, or its shortcut fired instead of a KeyPress.
        override_pending_ = false;
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    // While a menu or another popup is open every key is the popup's: the
    // window system sends it to the popup's own window, which the map would
    // otherwise take for the main window's.
    if (QApplication::activePopupWidget()) return false;
    if (ForAnotherWindow(watched, runner_.KeyWindow())) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (EditsFocusedText(*key)) return false;

    if (SameDelivery(watched, *key)) {
        last_receiver_ = watched;
        if (last_consumed_) key->accept();
        return last_consumed_;
    }

    bool consumed = false;
    const bool pending = override_pending_ && key->key() == pending_key_ &&
                         static_cast<int>(key->modifiers()) == pending_modifiers_ &&
                         key->isAutoRepeat() == pending_repeat_;
    if (pending) {
        // The press was decided at its override: only swallow the key or let it
        // through. (A KeyPress sent by the program brings a second override.)
        consumed = pending_consumed_;
        if (type == QEvent::KeyPress) override_pending_ = false;
    } else {
        consumed = Handle(*key);
        override_pending_ = type == QEvent::ShortcutOverride;
        pending_key_ = key->key();
        pending_modifiers_ = static_cast<int>(key->modifiers());
        pending_repeat_ = key->isAutoRepeat();
        pending_consumed_ = consumed;
    }

    last_event_ = event;
    last_type_ = type;
    last_key_ = key->key();
    last_modifiers_ = static_cast<int>(key->modifiers());
    last_receiver_ = watched;
    last_consumed_ = consumed;
    if (consumed) key->accept();
    return consumed;
}

bool TKeyMapFilter::Handle(const QKeyEvent& event) {
    const TKeyPress press = KeyPressFromEvent(event);
    // Alt combinations and F10 belong to the menus; the map never sees them.
    if (press.alt || press.key == TKey::kF10) return false;
    TKeyContext context = runner_.KeyContext();
    context.update_key_busy = update_key_busy_;
    const TKeyDecision decision = DecideKey(press, context);
    if (decision.command == TCommandId::UpdateAllChartsFromFiles) {
        TBusy busy(update_key_busy_);
        runner_.RunKeyCommand(decision, press);
    } else if (decision.command != TCommandId::kNone) {
        runner_.RunKeyCommand(decision, press);
    }
    if (decision.refresh_status_panels) runner_.RefreshStatusPanels();
    return decision.consumed;
}
