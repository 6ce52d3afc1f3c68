// application.cpp — see application.h.
#include "core/ui/application.h"

#include "core/prompt.h"
#include "core/ui/menu_letters.h"
#include "core/ui/mnemonic_text_style.h"
#include "core/ui/tool_window_places.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <clocale>
#include <exception>
#include <utility>

namespace {

// Ends the event loop once its window has closed: the hide that follows a
// close the window let go. A close it refused (the user cancelled) leaves it
// showing and the program running; a minimized window is hidden by the
// window system (a spontaneous hide), not closed. Watched here and not after
// the close event, since the window's own close may process pending events
// while it is still showing. exit, not quit: quit asks every other window to
// close first and gives up when one stays, which is the very case this is for.
class TEndWithWindow final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) close_asked_ = true;
        else if (event->type() == QEvent::Hide && close_asked_ && !event->spontaneous()) QCoreApplication::exit(0);
        return false;
    }

private:
    bool close_asked_ = false;
};

// Gives every top-level window its manners as it shows (its title's width, a
// size and place on the screen, a place above the window that opened it, a
// tool window's place beside the main window), the title's width again when
// its title changes while it shows, and its place on the screen again when it
// grows while it shows (a table filled after it showed) or the program moves
// it (a window that places itself as it shows). The show event comes before
// the window system maps the window, so what is set here is what the user
// first sees; what the window fills in as it shows is settled before the
// window manager frames it, and nothing moves the window after that until
// the window manager has shown it.
// Set on a window once it has shown and taken its place, until it hides.
constexpr const char* kShownProperty = "qvWindowShown";

class TWindowManners final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::ShowToParent && type != QEvent::Hide &&
            type != QEvent::WindowTitleChange && type != QEvent::Resize && type != QEvent::Move &&
            type != QEvent::LayoutRequest && type != QEvent::Expose)
            return false;
        // The window manager has framed and shown a window: what waited for it.
        if (type == QEvent::Expose) {
            if (watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == watched && AwaitingWindowManager(w)) ExposedByWindowManager(w);
            return false;
        }
        // A resize the window system reports counts too: the program's own
        // resizes of a window that shows come back from it that way. A move
        // it reports is the user's, unless it is the window manager framing
        // a window late, just after showing it.
        if (type == QEvent::Move && event->spontaneous() && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && GetsWindowManners(window)) MovedByWindowSystem(window);
            return false;
        }
        if (!watched->isWidgetType() || (event->spontaneous() && type != QEvent::Resize)) return false;
        auto* window = static_cast<QWidget*>(watched);
        // Every window counts here, one without a title too (a bare box, an
        // on-top prompt): a modal one stays above the on-top ones.
        if (window->isWindow() && (type == QEvent::Show || type == QEvent::Hide))
            StackModalWindows(type == QEvent::Show ? window : nullptr, type == QEvent::Hide ? window : nullptr);
        if (!GetsWindowManners(window)) return false;
        switch (type) {
            case QEvent::Show: ApplyWindowManners(window); break;
            // Shown: the place it took as it showed (its own, its owner's
            // middle) at the size it grew to meanwhile.
            case QEvent::ShowToParent:
                SettleShownWindow(window);
                window->setProperty(kShownProperty, true);
                break;
            case QEvent::Hide:
                window->setProperty(kShownProperty, false);
                ForgetWindowPlace(window);
                break;
            // Its contents grew while it shows (a table filled as it showed):
            // the width its title holds gives way to theirs.
            case QEvent::WindowTitleChange:
            case QEvent::LayoutRequest:
                if (window->isVisible() && !AwaitingWindowManager(window)) FitWidthToTitle(window);
                break;
            default:
                // Moved while hidden: placed by the program for its showing.
                if (type == QEvent::Move && !window->isVisible()) NoteWindowPlaced(window);
                else if (window->isVisible() && window->property(kShownProperty).toBool() &&
                         !AwaitingWindowManager(window))
                    KeepOnScreen(window);
                break;
        }
        return false;
    }
};

}  // namespace

TQvApplication::TQvApplication(int& argc, char** argv, const QString& name) : QApplication(argc, argv) {
    // Only the name: a display name would be appended to every window title.
    setApplicationName(name);
    // The windows' library has just switched the C library to the user's
    // locale. Numbers are written and read through locale-free helpers; this
    // keeps anything else that formats through the C library (the libraries
    // we link) from writing "12,50" into a file. Fields still show the
    // user's locale where Qt formats them.
    std::setlocale(LC_NUMERIC, "C");
    ReturnKeyboardOnClose(*this);
    installEventFilter(new TWindowManners(this));
    InstallMenuLetters(*this);
    // A text with an underlined letter drawn as wide as it is measured.
    setStyle(new TMnemonicTextStyle);
}

void TQvApplication::EndWith(QWidget* main_window) {
    setQuitOnLastWindowClosed(false);
    MarkMainWindow(main_window);
    // A dialog made the program's window is a window of its own to the window
    // system: a dialog without an owner is taken for one of every window of
    // the program, its own boxes included, and a click on it would raise it
    // over the very box it opened.
    if (main_window->isWindow() && !main_window->parentWidget() && main_window->windowType() == Qt::Dialog)
        main_window->setWindowFlags((main_window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    main_window->installEventFilter(new TEndWithWindow(this));
    // A dialog its own buttons or Esc end is hidden without a close event
    // the filter could see: its result ends the program.
    if (auto* dialog = qobject_cast<QDialog*>(main_window))
        connect(dialog, &QDialog::finished, this, [] { QCoreApplication::exit(0); });
}

bool TQvApplication::notify(QObject* receiver, QEvent* event) {
    // While a menu or another popup is open (a drop-down list, a completer's
    // list, a calendar), every key is the popup's and works there as the
    // toolkit makes it work, while no shortcut of the program fires behind it.
    // The window system sends a key to the popup's own window when the popup
    // grabs the keyboard, else to the window holding the focus, which a popup
    // never takes: the toolkit first asks the receiver whether a shortcut may
    // have the key (the question on which the window's shortcuts fire), then
    // hands the key to the window, which passes it on to the open popup. A key
    // addressed to another window goes to the popup, so that no watcher takes
    // a letter the menu shows; the key map leaves every key alone meanwhile.
    // The popup hears the question first, since it may take the key right
    // there (a drop-down list picks its entry on Return), and the answer is
    // then "no shortcut" whatever it said. A key the popup took on the
    // question, closing itself, is nobody else's: its press does not reach
    // the window below (a dialog's default button).
    const QEvent::Type type = event->type();
    const bool key_event = type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (key_event && taken_key_) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool same = key->key() == taken_key_ && key->modifiers() == taken_modifiers_;
        if (type == QEvent::ShortcutOverride || !same) {
            taken_key_ = 0;
        } else {
            // The press and the release of the taken key.
            if (type == QEvent::KeyRelease) taken_key_ = 0;
            event->accept();
            return true;
        }
    }
    if (QWidget* popup = activePopupWidget(); popup && key_event) {
        if (receiver->isWindowType() && receiver != static_cast<QObject*>(popup->windowHandle()) &&
            !QWidget::keyboardGrabber())
            receiver = popup->focusWidget() ? popup->focusWidget() : popup;
        if (type == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QPointer<QWidget> open(popup);
            key->ignore();
            Deliver(receiver, event);
            // (A press sent straight to a widget asks the question on its own
            // way there: that press is past this point already.)
            if ((!open || !open->isVisible()) && pressing_key_ != key->key()) {
                taken_key_ = key->key();
                taken_modifiers_ = key->modifiers();
            }
            key->accept();
            return true;
        }
    }
    if (type != QEvent::KeyPress) return Deliver(receiver, event);
    const int outer = std::exchange(pressing_key_, static_cast<QKeyEvent*>(event)->key());
    const bool done = Deliver(receiver, event);
    pressing_key_ = outer;
    return done;
}

bool TQvApplication::Deliver(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        CurrentPrompt().ShowMessage(e.what(), "");
    } catch (...) {
        CurrentPrompt().ShowMessage("An unexpected error occurred.", "");
    }
    return false;
}
