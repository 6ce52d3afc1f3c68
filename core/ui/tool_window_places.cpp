// tool_window_places.cpp — see tool_window_places.h.
#include "core/ui/tool_window_places.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <limits>

namespace {

// Set on a window the program moved while it was hidden, until it hides again.
constexpr const char* kPlacedForShowProperty = "qvPlacedForShow";
// Where PlaceBesideMainWindow put a window (its position), until it hides.
constexpr const char* kPlacedAtProperty = "qvPlacedByManners";
// Set on a window from its showing until the window manager has shown it.
constexpr const char* kAwaitingProperty = "qvAwaitingWindowManager";
constexpr const char* kMainWindowProperty = "qvMainWindow";
// The count of the user's clicks and keys when PlaceBesideMainWindow put a
// window where it stands.
constexpr const char* kPlacedAtInputProperty = "qvPlacedAtInput";

// The frame's top left corner the program placed a window at for its
// showing (moved while hidden), as it was about to be framed.
constexpr const char* kMeantFrameProperty = "qvMeantFrameAt";
// When the window manager showed a window, and the count of the user's
// clicks and keys then: what moves it soon after, before any of them, is the
// window manager framing it late.
constexpr const char* kExposedAtProperty = "qvExposedAt";
constexpr const char* kExposedAtInputProperty = "qvExposedAtInput";
// Where MoveFrameTo last moved a window (its position then): a move that
// allowed for the frame already.
constexpr const char* kFrameAllowedProperty = "qvFrameAllowedAt";

// The user's clicks and keys so far (those the application saw).
unsigned long long g_user_inputs = 0;

constexpr const char* kEscapeCloserName = "EscapeCloser";

// Closes the window it watches when Escape reaches the window unused.
class TEscapeCloser : public QObject {
public:
    explicit TEscapeCloser(QWidget* window) : QObject(window) {
        setObjectName(kEscapeCloserName);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        static_cast<QWidget*>(watched)->close();
        return true;
    }
};

constexpr const char* kKeyboardOpenerName = "KeyboardOpener";

// Kept on a window while it shows: the widget that held the keyboard when
// the window opened.
class TKeyboardOpener : public QObject {
public:
    TKeyboardOpener(QWidget* window, QWidget* holder) : QObject(window), holder(holder) {
        setObjectName(kKeyboardOpenerName);
    }
    QPointer<QWidget> holder;
};

// Windows that hand the keyboard back by themselves (menus, completers) or
// never take it (tips, splash screens). A window shown without activating
// (the log) is not one of them: the user may click into it, or the platform
// activate it all the same, and closing it then gives the keyboard back.
bool TakesNoKeyboard(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
}

// The widget that gets the keyboard back for `holder`: `holder` itself,
// unless it lies in a child window of an area of child windows (a chart
// window) and the user made another child of that area the current one
// meanwhile (its tab, a new chart): that child keeps being the one the
// user works in, with the keyboard where it has it. Giving it to `holder`
// would make the child left behind current again, and the next command
// would act on it.
QWidget* StillChosen(QWidget* holder) {
    for (QWidget* w = holder; w && !w->isWindow(); w = w->parentWidget()) {
        auto* child = qobject_cast<QMdiSubWindow*>(w);
        if (!child) continue;
        const QMdiArea* area = child->mdiArea();
        QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
        if (!current || current == child || !current->isVisible() || current->isMinimized()) return holder;
        QWidget* inside = current->focusWidget();
        return inside && current->isAncestorOf(inside) ? inside : current;
    }
    return holder;
}

// Activates the window of `holder` and gives `holder` (StillChosen) the keyboard in it.
// Asked as the closed window goes, the request reaches the window manager
// after the unmapping, so it overrides the window the manager falls back to
// (never a tool window; mostly the main window).
void GiveKeyboardBack(QWidget* holder) {
    holder = StillChosen(holder);
    if (!holder || !holder->isVisible()) return;
    QWidget* window = holder->window();
    if (window->isMinimized()) return;
    window->activateWindow();
    if (holder != window && holder->focusPolicy() != Qt::NoFocus) holder->setFocus(Qt::ActiveWindowFocusReason);
}

// The widget the keyboard goes to in `holder`'s window now: the one that
// window gives it to once active (its focus widget), which the program may
// have chosen since the close gave it to `holder` (a refused field takes it
// back as the box that told the refusal closes); `holder` when that window
// has none that shows.
QWidget* HolderNow(QWidget* holder) {
    if (!holder) return nullptr;
    QWidget* now = holder->window()->focusWidget();
    return now && now->isVisible() && now->isEnabled() ? now : holder;
}

// Watches every window of the application as it shows and hides.
class TKeyboardReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate) {
            FallenBack(watched);
            // The activation goes to every window that shares it: only the
            // active window's counts.
            if (watched == QApplication::activeWindow() && watched != active_) {
                left_ = active_;
                active_ = static_cast<QWidget*>(watched);
                OpenedAside(watched);
            }
            return false;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            if (type == QEvent::MouseButtonPress && event->spontaneous()) {
                acted_ = true;
                ++g_user_inputs;
                ClickedAfterTakingBack(watched);
            }
            NoteClicked(watched);
            return false;
        }
        if (type == QEvent::KeyPress && event->spontaneous()) {
            acted_ = true;
            ++g_user_inputs;
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || TakesNoKeyboard(window)) return false;
        auto* opener = window->findChild<TKeyboardOpener*>(kKeyboardOpenerName, Qt::FindDirectChildrenOnly);
        if (type == QEvent::Show) {
            // Sent before the window is mapped: the keyboard is still where it was.
            QWidget* holder = QApplication::focusWidget();
            if (!holder) holder = QApplication::activeWindow();
            // Opened by a click in a window whose activation has not come
            // yet (clicked as soon as it showed): the keyboard goes back
            // there, as it would had the activation come first.
            if (clicked_ && clicked_ != window && clicked_->isVisible() && (!holder || holder->window() != clicked_))
                holder = clicked_->focusWidget() ? clicked_->focusWidget() : clicked_.data();
            if (holder && holder->window() == window) holder = nullptr;
            // Opened as another window closes (a manager that closes as it
            // opens its report): the keyboard is on its way back to the holder.
            if (!holder && returning_ && returning_->isVisible() && returning_->window() != window) holder = returning_;
            if (opener) opener->holder = holder;
            else if (holder) new TKeyboardOpener(window, holder);
            // Its activation is its own, no answer of the window manager's
            // to a close before it.
            returning_ = nullptr;
            return false;
        }
        if (!opener || !opener->holder) return false;
        QPointer<QWidget> holder = opener->holder;
        opener->holder = nullptr;
        QWidget* active = QApplication::activeWindow();
        if (active && active != window && active != holder->window() && active->isVisible())
            return false;  // the user went elsewhere
        GiveKeyboardBack(holder);
        returning_ = holder;
        since_.start();
        acted_ = false;
        return false;
    }

private:
    // The window manager may answer the closing by activating a window of
    // its own choice after the request above (it passes over tool windows):
    // an activation of another window that comes at once, with no click or
    // key of the user's since the close, is that answer, and the keyboard is
    // asked back once more, for the widget that window holds it in by then
    // (HolderNow), not the one it held when the closed window opened. An activation the user made (a click on another
    // window, however soon) stays: the click that makes it is told after the
    // activation, so the answer is judged once the events that came with the
    // activation are handled, and a click that comes later still gives its
    // window the keyboard again.
    // A window closed before its activation came (a box closed as soon as
    // it showed) cannot keep the keyboard either, however late that comes.
    // The activation the request brings may come before the window
    // manager's answer: the holder's own activation does not end the watch
    // while the answer may still come.
    void FallenBack(QObject* activated) {
        if (!returning_ || !activated->isWidgetType()) return;
        const auto* window = static_cast<QWidget*>(activated);
        // The window's widgets are told of its activation after it.
        if (!window->isWindow()) return;
        const bool answering = since_.isValid() && since_.elapsed() < kWindowManagerAnswerMs && !acted_;
        if (window == returning_->window()) {
            if (!answering) returning_ = nullptr;
            return;
        }
        QPointer<QWidget> holder = std::exchange(returning_, nullptr);
        if (!window->isVisible()) {
            GiveKeyboardBack(HolderNow(holder));
            return;
        }
        if (!answering) return;
        QTimer::singleShot(0, this, [this, holder, activated = QPointer<QWidget>(const_cast<QWidget*>(window))] {
            if (acted_) return;
            GiveKeyboardBack(HolderNow(holder));
            taken_from_ = activated;
            taken_since_.start();
        });
    }

    // The click that made an activation may come after the keyboard was
    // taken back from it (the window system tells it a moment later): the
    // window clicked gets the keyboard again.
    void ClickedAfterTakingBack(QObject* watched) {
        if (!taken_from_ || !watched->isWidgetType()) return;
        QPointer<QWidget> clicked = std::exchange(taken_from_, nullptr);
        if (static_cast<QWidget*>(watched)->window() != clicked || !clicked->isVisible()) return;
        if (taken_since_.elapsed() >= kWindowManagerAnswerMs) return;
        clicked->activateWindow();
    }

    // A window that showed without taking the keyboard (the log) takes it
    // only when the user goes into it, from the window they were in then: the
    // keyboard goes back there when it closes, not to the window that had it
    // when it showed (the main window raised over the scan the user is in).
    void OpenedAside(QObject* activated) {
        if (!activated->isWidgetType()) return;
        auto* window = static_cast<QWidget*>(activated);
        if (!window->isWindow() || !window->testAttribute(Qt::WA_ShowWithoutActivating)) return;
        QWidget* from = left_;
        if (!from || from == window || !from->isVisible() || TakesNoKeyboard(from)) return;
        auto* opener = window->findChild<TKeyboardOpener*>(kKeyboardOpenerName, Qt::FindDirectChildrenOnly);
        QWidget* holder = from->focusWidget() ? from->focusWidget() : from;
        if (opener) opener->holder = holder;
        else new TKeyboardOpener(window, holder);
    }

    // The window a click being handled now went to; forgotten once the
    // event loop turns (a window the click opens shows while it is handled).
    void NoteClicked(QObject* watched) {
        if (!watched->isWidgetType()) return;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (TakesNoKeyboard(window)) return;
        clicked_ = window;
        if (forget_posted_) return;
        forget_posted_ = true;
        QTimer::singleShot(0, this, [this] {
            clicked_ = nullptr;
            forget_posted_ = false;
        });
    }

    static constexpr qint64 kWindowManagerAnswerMs = 500;
    QPointer<QWidget> clicked_;
    bool forget_posted_ = false;
    QPointer<QWidget> returning_;
    QElapsedTimer since_;
    // A click or key of the user's came since the last close.
    bool acted_ = false;
    // The window an activation was taken back from as the window manager's
    // answer, and since when.
    QPointer<QWidget> taken_from_;
    QElapsedTimer taken_since_;
    // The active window, and the one active before it.
    QPointer<QWidget> active_;
    QPointer<QWidget> left_;
};

// Frame width and height around the client area: the window's own once the
// window manager framed it, else those of the main window, which is framed alike.
QSize FrameExtra(const QWidget* window, const QWidget* main) {
    const QSize own = window->frameGeometry().size() - window->geometry().size();
    // A window without the window manager's frame (its caption a roll bar of its own) has none.
    if (!own.isNull() || !main || window->windowFlags().testFlag(Qt::FramelessWindowHint)) return own;
    return main->frameGeometry().size() - main->geometry().size();
}

// Moves `window` so that its frame's top left corner is at `at`. A window
// that exists but has no frame yet (it is being shown for the first time)
// takes the place of its client area from a move, so the frame the main
// window has is allowed for: else its title would stand above the place.
void MoveFrameTo(QWidget* window, const QWidget* main, QPoint at) {
    const bool unframed = window->testAttribute(Qt::WA_WState_Created) &&
                          !window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                          window->frameGeometry() == window->geometry();
    if (unframed && main) at += main->geometry().topLeft() - main->frameGeometry().topLeft();
    window->move(at);
    window->setProperty(kFrameAllowedProperty, window->pos());
}

// The part of the main window a tool window may cover: its area of child
// windows (not the menus, tool bars and side panels), else its central
// widget, else its whole client area.
QRect WorkArea(const QWidget* main) {
    if (const auto* area = main->findChild<const QMdiArea*>(); area && area->isVisible())
        return QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    if (const auto* frame = qobject_cast<const QMainWindow*>(main))
        if (const QWidget* central = frame->centralWidget(); central && central->isVisible())
            return QRect(central->mapToGlobal(QPoint(0, 0)), central->size());
    return QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
}

// The available area of the screen `window` shows on: its main window's
// screen, else its own, else the primary screen; empty without a screen.
QRect AvailableArea(const QWidget* window, const QWidget* main) {
    QScreen* screen = main ? main->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Clamps `start` so that `length` from it stays within [low, high).
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

// The outermost window that owns `window` (itself when nothing owns it).
QWidget* OuterOwner(QWidget* window) {
    while (window && window->parentWidget()) window = window->parentWidget()->window();
    return window;
}

// The window a window without an owner of its own belongs to: a modal one
// to the active window, whose clicks it keeps from the user (a box over an
// on-top form); any other to the program's main window, whatever window is
// active as it shows, as every tool window belongs to it. A window the
// program shows by itself (an alert that fired) is no other window's: two
// shown together (two alerts firing at once) stand side by side beside the
// main window, neither over the other as if that one had opened it. Where
// no main window shows, the outermost owner of the active window.
QWidget* OwnerOfUnowned(const QWidget* window) {
    QWidget* active = QApplication::activeWindow();
    if (active == window) active = nullptr;
    if (window && (window->isModal() || window->windowModality() != Qt::NonModal)) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() &&
            (qobject_cast<QMainWindow*>(top) || top->property(kMainWindowProperty).toBool()))
            return top;
    return active ? OuterOwner(active) : nullptr;
}

// The program's main window for a window that may have no owner (the log):
// its owners' outermost window, else the main window that shows, else the
// outermost owner of the active window.
QWidget* ProgramMainWindow(const QWidget* window) {
    if (window->parentWidget()) return OuterOwner(window->parentWidget()->window());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && qobject_cast<QMainWindow*>(top)) return top;
    QWidget* active = QApplication::activeWindow();
    return active && active != window ? OuterOwner(active) : nullptr;
}

// The buttons of the windows that show other than `window` and `main`, in
// screen coordinates.
std::vector<QRect> ButtonsOfOtherWindows(const QWidget* window, const QWidget* main) {
    std::vector<QRect> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || top == main || !top->isVisible() || !GetsWindowManners(top)) continue;
        for (const QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->isVisible()) out.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
    }
    return out;
}

bool PlacedBesideMainWindowSinceInput(const QWidget* window);

// The frame of `window` on the screen: its own once the window manager
// framed it; before that (shown a moment ago) the frame its main window
// has, around the place of its client area.
QRect FrameRectOf(const QWidget* window, const QWidget* main) {
    QPoint at = window->frameGeometry().topLeft();
    const bool unframed = window->frameGeometry() == window->geometry() &&
                          !window->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (unframed && main) at -= main->geometry().topLeft() - main->frameGeometry().topLeft();
    return QRect(at, window->size() + FrameExtra(window, main));
}

// Windows the program showed by itself since the user's last click or key
// (alerts that fired together), each still where it was put: where `window`
// finds no clear place beside them, they and `window` are arranged anew
// clear of each other and of every other window, when the screen has room
// for that. False when it has none (nothing moved then).
bool ArrangeShownTogether(QWidget* window, QWidget* main, const QSize& frame, const QRect& place,
                          const QRect& available) {
    std::vector<QWidget*> together;
    std::vector<QRect> fixed;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || top == main || !top->isVisible() || !GetsWindowManners(top) ||
            qobject_cast<QMainWindow*>(top) || top->isMinimized())
            continue;
        if (!top->isModal() && PlacedBesideMainWindowSinceInput(top)) together.push_back(top);
        else fixed.push_back(FrameRectOf(top, main));
    }
    if (together.empty()) return false;
    std::vector<QSize> sizes;
    std::vector<QPoint> wishes;
    for (QWidget* w : together) {
        const QRect r = FrameRectOf(w, main);
        sizes.push_back(r.size());
        wishes.push_back(r.topLeft());
    }
    sizes.push_back(frame);
    wishes.push_back(place.topLeft());
    const std::vector<QRect> placed = ArrangeClear(available, sizes, wishes, fixed, main->frameGeometry());
    if (placed.empty()) return false;
    for (size_t i = 0; i < together.size(); ++i) {
        if (FrameRectOf(together[i], main).topLeft() == placed[i].topLeft()) continue;
        MoveFrameTo(together[i], main, placed[i].topLeft());
        together[i]->setProperty(kPlacedAtProperty, together[i]->pos());
    }
    MoveFrameTo(window, main, placed.back().topLeft());
    return true;
}

// The frames of the windows that show other than `window` and the main
// window `main`: the tool windows and dialogs a new tool window keeps clear of.
std::vector<QRect> FramesOfOtherWindows(const QWidget* window, const QWidget* main) {
    std::vector<QRect> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || top == main || !top->isVisible() || !GetsWindowManners(top) ||
            qobject_cast<QMainWindow*>(top) || top->isMinimized())
            continue;
        out.push_back(FrameRectOf(top, main));
    }
    return out;
}

}  // namespace

QRect PlaceOverClear(const QRect& main_frame, const QRect& work_area, const QSize& frame_size, const QRect& screen,
                     const std::vector<QRect>& keep_clear) {
    const int w = frame_size.width();
    const int h = frame_size.height();
    const int right = work_area.x() + work_area.width() - w;
    const int bottom = work_area.y() + work_area.height() - h;
    const QPoint places[] = {{right, bottom},
                             {work_area.x(), bottom},
                             {right, work_area.y()},
                             work_area.topLeft(),
                             {main_frame.x() + main_frame.width(), main_frame.y()},
                             {main_frame.x() - w, main_frame.y()}};
    QRect best;
    long long least = std::numeric_limits<long long>::max();
    for (QPoint at : places) {
        at.setX(Within(at.x(), w, screen.x(), screen.x() + screen.width()));
        at.setY(Within(at.y(), h, screen.y(), screen.y() + screen.height()));
        const QRect place(at, frame_size);
        // A place beside the main window that the screen's edge pushes
        // partly over it would stand past its edge.
        if (!StandsByMainWindow(place, main_frame) && !best.isNull()) continue;
        long long covered = 0;
        for (const QRect& r : keep_clear) {
            const QRect both = place.intersected(r);
            covered += static_cast<long long>(both.width()) * both.height();
        }
        if (covered == 0) return place;
        if (covered < least) {
            least = covered;
            best = place;
        }
    }
    return best;
}

namespace {

bool CoversOne(const QRect& place, const std::vector<QRect>& open) {
    return std::any_of(open.begin(), open.end(), [&place](const QRect& r) { return r.intersects(place); });
}

// The places a frame of `size` may take on `screen` that touch an edge of
// the screen or of a window of `open` on each axis: every free rectangle of
// the screen has its corners among them, so a clear place exists exactly
// when one of these is clear. Nearest to `near` first.
std::vector<QPoint> CandidatePlaces(const QRect& screen, const QSize& size, const std::vector<QRect>& open,
                                    QPoint near) {
    std::vector<int> xs{screen.x(), screen.x() + screen.width() - size.width(), near.x()};
    std::vector<int> ys{screen.y(), screen.y() + screen.height() - size.height(), near.y()};
    for (const QRect& r : open) {
        xs.push_back(r.x() - size.width());
        xs.push_back(r.x() + r.width());
        ys.push_back(r.y() - size.height());
        ys.push_back(r.y() + r.height());
    }
    std::vector<QPoint> out;
    for (int x : xs)
        for (int y : ys)
            if (screen.contains(QRect(QPoint(x, y), size))) out.emplace_back(x, y);
    std::sort(out.begin(), out.end(), [near](QPoint a, QPoint b) {
        const auto d = [near](QPoint p) {
            const long long dx = p.x() - near.x(), dy = p.y() - near.y();
            return dx * dx + dy * dy;
        };
        const long long da = d(a), db = d(b);
        if (da != db) return da < db;
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Places the frames from `index` on, each clear of `taken` and of those
// placed before it; depth first, each nearest its wish first.
bool ArrangeFrom(size_t index, const QRect& screen, const std::vector<QSize>& sizes,
                 const std::vector<QPoint>& wishes, const QRect& main_frame, std::vector<QRect>& taken,
                 std::vector<QRect>& placed) {
    if (index == sizes.size()) return true;
    for (QPoint at : CandidatePlaces(screen, sizes[index], taken, wishes[index])) {
        const QRect place(at, sizes[index]);
        if (CoversOne(place, taken)) continue;
        if (!main_frame.isNull() && !StandsByMainWindow(place, main_frame)) continue;
        taken.push_back(place);
        placed.push_back(place);
        if (ArrangeFrom(index + 1, screen, sizes, wishes, main_frame, taken, placed)) return true;
        taken.pop_back();
        placed.pop_back();
    }
    return false;
}

}  // namespace

std::vector<QRect> ArrangeClear(const QRect& screen, const std::vector<QSize>& sizes, const std::vector<QPoint>& wishes,
                                const std::vector<QRect>& fixed, const QRect& main_frame) {
    // Few windows show together; beyond these the search is not worth its time.
    constexpr size_t kMostArranged = 4;
    if (sizes.empty() || sizes.size() > kMostArranged || wishes.size() != sizes.size()) return {};
    std::vector<QRect> taken = fixed;
    std::vector<QRect> placed;
    if (!ArrangeFrom(0, screen, sizes, wishes, main_frame, taken, placed)) return {};
    return placed;
}

bool StandsByMainWindow(const QRect& place, const QRect& main_frame) {
    const int left = place.x(), right = place.x() + place.width();
    const int main_left = main_frame.x(), main_right = main_frame.x() + main_frame.width();
    const bool level = place.y() < main_frame.y() + main_frame.height() && main_frame.y() < place.y() + place.height();
    const bool past_left = left < main_left && main_left < right;
    const bool past_right = left < main_right && main_right < right;
    if (level && (past_left || past_right) && place.width() <= main_frame.width()) return false;
    // Over it or touching it, or in a column beside it (below the windows there).
    return main_frame.adjusted(-1, -1, 1, 1).intersects(place) || left == main_right || right == main_left;
}

QRect PlaceBeside(const QRect& main_frame, const QRect& work_area, const QSize& frame_size, const QRect& screen,
                  const std::vector<QRect>& open) {
    const int w = frame_size.width();
    const int h = frame_size.height();
    const int screen_right = screen.x() + screen.width();
    const int screen_bottom = screen.y() + screen.height();
    const bool right_has_room = main_frame.x() + main_frame.width() + w <= screen_right;
    const bool left_has_room = main_frame.x() - w >= screen.x();
    // Inside the work area's right edge, and never past the main window's:
    // a work area read while the main window still takes its size (a fresh
    // start) may reach beyond the frame the window manager gives it.
    const int inside_x = std::max(std::min(work_area.x() + work_area.width(), main_frame.x() + main_frame.width()) - w,
                                  main_frame.x());
    // Likewise from top to bottom: a window taller than the room below the
    // work area's top stands higher, its bottom on the main window's (its
    // top never above the main window's), not past the main window's edge.
    const int main_bottom = main_frame.y() + main_frame.height();
    const int inside_y =
        std::max(std::min(std::clamp(work_area.y(), main_frame.y(), main_bottom), main_bottom - h), main_frame.y());
    QPoint at;
    if (right_has_room) {
        at = {main_frame.x() + main_frame.width(), main_frame.y()};
    } else if (left_has_room) {
        at = {main_frame.x() - w, main_frame.y()};
    } else {
        at = {inside_x, inside_y};
    }
    at.setX(Within(at.x(), w, screen.x(), screen_right));
    at.setY(Within(at.y(), h, screen.y(), screen_bottom));
    const QRect first(at, frame_size);
    auto covers_one = [&open](const QRect& place) {
        return std::any_of(open.begin(), open.end(), [&place](const QRect& r) { return r.intersects(place); });
    };
    if (!covers_one(first)) return first;
    if (w > screen.width() || h > screen.height()) return first;
    // Only places over the main window or beside it: never one adrift on
    // the screen (its corner), nor one standing past the main window's edge.
    auto by_main = [&main_frame](const QRect& place) { return StandsByMainWindow(place, main_frame); };
    // Where no place is clear, the one that covers least of them: windows
    // opened together (alerts that fired at once) then never stand one
    // wholly over another.
    auto covered = [&open](const QRect& place) {
        long long n = 0;
        for (const QRect& r : open) {
            const QRect both = place.intersected(r);
            n += static_cast<long long>(both.width()) * both.height();
        }
        return n;
    };
    QRect best = first;
    long long least = covered(first);

    // The columns in turn, each from its top down to below each window
    // already there: the sides of the main window, its work area's right
    // edge, then beside each open window.
    struct TColumn {
        int x;
        int top;
    };
    std::vector<TColumn> columns;
    if (right_has_room) columns.push_back({main_frame.x() + main_frame.width(), main_frame.y()});
    if (left_has_room) columns.push_back({main_frame.x() - w, main_frame.y()});
    columns.push_back({inside_x, inside_y});
    for (const QRect& r : open) {
        columns.push_back({r.x() - w, r.y()});
        columns.push_back({r.x() + r.width(), r.y()});
    }
    for (const TColumn& column : columns) {
        if (column.x < screen.x() || column.x + w > screen_right) continue;
        std::vector<int> tops{std::max(column.top, screen.y())};
        for (const QRect& r : open)
            if (r.y() + r.height() > tops.front()) tops.push_back(r.y() + r.height());
        std::sort(tops.begin(), tops.end());
        for (int y : tops) {
            const QRect place(column.x, y, w, h);
            if (y + h > screen_bottom) break;
            if (!by_main(place)) continue;
            if (!covers_one(place)) return place;
            if (const long long n = covered(place); n < least) {
                least = n;
                best = place;
            }
        }
    }
    // Beyond the columns: any clear place of the screen by the main window, nearest the first.
    for (QPoint p : CandidatePlaces(screen, frame_size, open, first.topLeft()))
        if (const QRect place(p, frame_size); !CoversOne(place, open) && by_main(place)) return place;
    return best;
}

void MoveFrameTo(QWidget* window, QPoint at) {
    window->winId();  // made now, so that a window not framed yet is told apart
    MoveFrameTo(window, MainWindowOf(window), at);
}

QSize FrameSizeOf(const QWidget* window) { return window->size() + FrameExtra(window, MainWindowOf(window)); }

QWidget* MainWindowOf(const QWidget* window) {
    QWidget* outer = nullptr;
    for (QWidget* owner = window ? window->parentWidget() : nullptr; owner; owner = outer->parentWidget())
        outer = owner->window();
    if (!outer) outer = OwnerOfUnowned(window);
    return outer;
}

void PlaceBesideMainWindow(QWidget* window) {
    if (!window) return;
    // Its size from what its controls need once styled, not before.
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    QWidget* main = MainWindowOf(window);
    const QRect available = AvailableArea(window, main);
    if (available.isEmpty()) return;
    const QSize frame = window->size() + FrameExtra(window, main);
    if (!main) {
        const QRect centred(available.center() - QPoint(frame.width() / 2, frame.height() / 2), frame);
        MoveFrameTo(window, main, PlaceBeside(centred, centred, frame, available).topLeft());
        return;
    }
    const std::vector<QRect> open = FramesOfOtherWindows(window, main);
    const QRect place = PlaceBeside(main->frameGeometry(), WorkArea(main), frame, available, open);
    // No clear place beside the others: the windows shown together with
    // this one are arranged anew where that clears them all.
    if (!CoversOne(place, open) || !ArrangeShownTogether(window, main, frame, place, available))
        MoveFrameTo(window, main, place.topLeft());
    window->setProperty(kPlacedAtProperty, window->pos());
    window->setProperty(kPlacedAtInputProperty, g_user_inputs);
}

void PlaceOverMainWindow(QWidget* window) {
    if (!window) return;
    if (QLayout* layout = window->layout()) layout->activate();
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    QWidget* main = ProgramMainWindow(window);
    if (!main) {
        PlaceBesideMainWindow(window);
        return;
    }
    const QRect available = AvailableArea(window, main);
    if (available.isEmpty()) return;
    const QSize frame = window->size() + FrameExtra(window, main);
    std::vector<QRect> keep_clear = ButtonsOfOtherWindows(window, main);
    // The window the user works in (a scan running) is kept clear whole,
    // not only its buttons.
    QWidget* working = QApplication::activeWindow();
    if (working && working != window && working != main && working->isVisible() && GetsWindowManners(working))
        keep_clear.emplace_back(working->frameGeometry());
    MoveFrameTo(window, main,
                PlaceOverClear(main->frameGeometry(), WorkArea(main), frame, available, keep_clear).topLeft());
}

void ResizeWithinScreen(QWidget* window, const QSize& size) {
    if (!window) return;
    const QWidget* main = MainWindowOf(window);
    const QRect available = AvailableArea(window, main);
    if (available.isEmpty()) {
        window->resize(size);
        return;
    }
    window->resize(size.boundedTo(available.size() - FrameExtra(window, main)));
}

void CentreOnScreen(QWidget* window) {
    if (!window) return;
    const QWidget* main = MainWindowOf(window);
    const QRect available = AvailableArea(window, main);
    if (available.isEmpty()) return;
    const QSize frame = window->size() + FrameExtra(window, main);
    const QPoint centred = available.center() - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2);
    MoveFrameTo(window, main,
                {Within(centred.x(), frame.width(), available.x(), available.x() + available.width()),
                 Within(centred.y(), frame.height(), available.y(), available.y() + available.height())});
}

int TitleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window manager's icon and its three buttons, each about a line
    // high, with the space around them and the title's margins.
    return metrics.horizontalAdvance(title) + 6 * metrics.height() + 24;
}

void FitWidthToTitle(QWidget* window) {
    // A main window is never held wide by its title: a long workspace name
    // would push its buttons off the screen for good. The window manager
    // cuts a title its window cannot show.
    if (!window || qobject_cast<QMainWindow*>(window)) return;
    QLayout* layout = window->layout();
    if (layout) layout->activate();
    int title = TitleWidth(window->windowTitle());
    // Nor is any window widened past the screen for its title.
    const QWidget* main = MainWindowOf(window);
    const QRect available = AvailableArea(window, main);
    if (!available.isEmpty()) title = std::min(title, available.width() - FrameExtra(window, main).width());
    // What the window's contents need counts as they grow (a table filled
    // after the title was fitted): asked again as its layout changes.
    const int need = std::max(title, window->minimumSizeHint().width());
    // A layout of fixed size sets the window's size itself: it gets a strut
    // as wide as the title needs (once).
    if (layout && layout->sizeConstraint() == QLayout::SetFixedSize) {
        if (layout->totalSizeHint().width() < need) {
            const QMargins m = layout->contentsMargins();
            layout->addItem(new QSpacerItem(need - m.left() - m.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
            layout->activate();
        }
        return;
    }
    if (window->maximumWidth() < need) window->setMaximumWidth(need);
    if (window->minimumWidth() < need) window->setMinimumWidth(need);
    if (window->width() < need) window->resize(need, window->height());
}

bool ToldToStayOnTop(const QWidget* window) {
    if (!window) return false;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
    const QWindow* handle = window->windowHandle();
    return handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
}

bool StaysOnTop(const QWidget* window) {
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (ToldToStayOnTop(w)) return true;
    return false;
}

QWidget* OpenerOf(const QWidget* window) {
    if (!window) return nullptr;
    if (window->parentWidget()) return window->parentWidget()->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && modal->isVisible()) return modal;
    return OwnerOfUnowned(window);
}

void StandAboveOpener(QWidget* window) {
    if (!window || !window->isWindow()) return;
    QWidget* opener = OpenerOf(window);
    if (!opener) return;
    QWindow* handle = window->windowHandle();
    if (handle && !handle->transientParent() && opener->windowHandle() && opener->windowHandle() != handle)
        handle->setTransientParent(opener->windowHandle());
    // A modal window also stands above an on-top window the user is in that
    // does not own it: it keeps that window from every click.
    const bool modal = window->windowModality() != Qt::NonModal;
    const bool above = StaysOnTop(opener) || (modal && StaysOnTop(QApplication::activeWindow()));
    if (!above || ToldToStayOnTop(window)) return;
    // Only the flag: setting the window's flags anew would hide and remake
    // a window that is about to show.
    window->overrideWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    if (handle) handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
}

namespace {

// Set on a window that stays on top while it is kept under the modal windows up.
constexpr const char* kLoweredProperty = "qvLoweredUnderModal";
// Set on a modal window while it is kept above the windows that stay on top.
constexpr const char* kLiftedProperty = "qvLiftedAboveOnTop";

// Tells `window` to stay on top or not, its native window too, without
// hiding it (setting its flags anew would hide and remake a window that shows).
void TellStayOnTop(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    window->overrideWindowFlags(flags.setFlag(Qt::WindowStaysOnTopHint, on));
    if (QWindow* handle = window->windowHandle()) {
        Qt::WindowFlags native = handle->flags();
        if (native.testFlag(Qt::WindowStaysOnTopHint) != on) handle->setFlags(native.setFlag(Qt::WindowStaysOnTopHint, on));
    }
}

// Windows the window manager stacks: top-level windows other than menus and tips.
bool Stacked(const QWidget* window) {
    return window->isWindow() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
}

// Whether a modal window owns `window`: it stands with that window, above it.
bool OwnedByModal(const QWidget* window) {
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (w->isWindow() && w->isModal()) return true;
    return false;
}

}  // namespace

void StackModalWindows(QWidget* coming, const QWidget* going) {
    if (going && going->property(kLiftedProperty).toBool()) {
        auto* lifted = const_cast<QWidget*>(going);
        lifted->setProperty(kLiftedProperty, QVariant());
        TellStayOnTop(lifted, false);
    }
    std::vector<QWidget*> modal;
    std::vector<QWidget*> on_top;
    bool lowered_any = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const bool lowered = w->property(kLoweredProperty).toBool();
        lowered_any = lowered_any || lowered;
        if (w == going || !Stacked(w) || (w != coming && !w->isVisible())) continue;
        if (w->isModal()) modal.push_back(w);
        else if ((lowered || ToldToStayOnTop(w)) && !OwnedByModal(w)) on_top.push_back(w);
    }
    if (modal.empty()) {
        if (!lowered_any) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->property(kLoweredProperty).toBool()) {
                w->setProperty(kLoweredProperty, QVariant());
                TellStayOnTop(w, true);
            }
        return;
    }
    const bool modal_on_top =
        std::any_of(modal.begin(), modal.end(), [](const QWidget* w) { return ToldToStayOnTop(w); });
    if (on_top.empty() && !modal_on_top) return;
    for (QWidget* w : modal)
        if (!ToldToStayOnTop(w)) {
            w->setProperty(kLiftedProperty, true);
            TellStayOnTop(w, true);
        }
    for (QWidget* w : on_top)
        if (!w->property(kLoweredProperty).toBool()) {
            w->setProperty(kLoweredProperty, true);
            TellStayOnTop(w, false);
        }
}

QWidget* DialogOwner() { return OuterOwner(QApplication::activeWindow()); }

bool GetsWindowManners(const QWidget* window) {
    // A window without a title is a bare piece shown on its own, not one of
    // the program's windows (every one of those has its caption).
    if (!window || !window->isWindow() || window->windowTitle().isEmpty()) return false;
    switch (window->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool: return true;
        default: return false;
    }
}

void KeepOnScreen(QWidget* window) {
    if (!GetsWindowManners(window) || qobject_cast<QMainWindow*>(window)) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    const QWidget* main = MainWindowOf(window);
    const QRect available = AvailableArea(window, main);
    if (available.isEmpty()) return;
    const QRect frame(window->frameGeometry().topLeft(), window->size() + FrameExtra(window, main));
    const QPoint at(Within(frame.x(), frame.width(), available.x(), available.x() + available.width()),
                    Within(frame.y(), frame.height(), available.y(), available.y() + available.height()));
    if (at != frame.topLeft()) MoveFrameTo(window, main, at);
}

namespace {

// A control the user types text into: a line edit (not one inside a spin
// box or a drop-down list, which counts as that), a spin box, a drop-down
// list that takes typing, or a text box that is not read-only.
bool IsTextField(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* around = edit->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(around) || qobject_cast<const QComboBox*>(around)) return false;
        return !edit->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return false;
}

bool IsMainWindow(const QWidget* window) {
    return qobject_cast<const QMainWindow*>(window) || window->property(kMainWindowProperty).toBool();
}

// A window the manners place as it shows: not modal, not a main window,
// neither maximized nor minimized, with a main window of its own that shows.
bool PlacedAsToolWindow(const QWidget* window) {
    if (IsMainWindow(window) || window->isModal() || window->windowModality() != Qt::NonModal) return false;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
    const QWidget* main = MainWindowOf(window);
    return main && main != window && main->isVisible();
}

}  // namespace

void FocusFirstField(QWidget* window) {
    if (!window || window->focusWidget() || IsMainWindow(window)) return;
    if (window->windowType() != Qt::Dialog && window->windowType() != Qt::Sheet) return;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || !IsTextField(w))
            continue;
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

namespace {
// Placed beside the main window with no click or key of the user's since:
// nor has the user moved it then (the window manager's frame may have
// shifted it by its border).
bool PlacedBesideMainWindowSinceInput(const QWidget* window) {
    const QVariant input = window->property(kPlacedAtInputProperty);
    return input.isValid() && input.toULongLong() == g_user_inputs;
}
}  // namespace

bool PlacedBesideMainWindow(const QWidget* window) {
    const QVariant at = window ? window->property(kPlacedAtProperty) : QVariant();
    return at.isValid() && at.toPoint() == window->pos();
}

namespace {

// A window the program moved while hidden with a plain move, which names the
// place of a window's frame: where its native window was made before the
// move and is not framed yet, the move placed its client area there, and its
// title bar would stand above the place meant (higher at a first showing
// than at later ones). Its frame is put where the move meant.
void FrameWherePlaced(QWidget* window) {
    const QVariant allowed = window->property(kFrameAllowedProperty);
    if (allowed.isValid() && allowed.toPoint() == window->pos()) return;
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->frameGeometry() != window->geometry())
        return;
    window->winId();  // a window shows from a native window of its own
    MoveFrameTo(window, MainWindowOf(window), window->pos());
}

}  // namespace

void ApplyWindowManners(QWidget* window) {
    if (!GetsWindowManners(window)) return;
    FitWidthToTitle(window);
    if (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet) StandAboveOpener(window);
    if (window->property(kPlacedForShowProperty).toBool()) FrameWherePlaced(window);
    else if (PlacedAsToolWindow(window)) PlaceBesideMainWindow(window);
}

void NoteWindowPlaced(QWidget* window) {
    if (window && window->isWindow() && !window->isVisible() && window->testAttribute(Qt::WA_Moved))
        window->setProperty(kPlacedForShowProperty, true);
}

namespace {

// Lays `window` out now with what its controls need as they stand: the
// requests posted by controls that changed (a list filled as the window
// showed) are handled from the innermost layout out. A request laid out
// passes a request on to the widget around it: a few rounds reach the
// window.
void LayOutNow(QWidget* window) {
    for (int round = 0; round < 4; ++round) {
        for (QWidget* w : window->findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(window, QEvent::LayoutRequest);
    }
    if (QLayout* layout = window->layout()) layout->activate();
}

}  // namespace

namespace {

// A clock for the moments of showings.
qint64 Now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// How long after the window manager showed a window a move it makes of it
// is taken for its framing, which comes late on a busy machine, rather than
// for the user's drag.
constexpr qint64 kLateFrameMs = 1500;

void NoteExposed(QWidget* window) {
    window->setProperty(kExposedAtProperty, Now());
    window->setProperty(kExposedAtInputProperty, g_user_inputs);
}

// A window the program placed for this showing that stands adrift of
// its main window now, or past its edge (the window manager put it in the
// screen's corner as it framed it late, or the main window took its final
// size meanwhile): placed beside the main window again when the manners
// placed it there, else put back where the program placed it.
// With `cornered_only`, only a window in the screen's top left corner, where
// a window manager puts a window it places itself: a later move elsewhere
// may be the user's, who drags a window wherever they like.
void HoldByMainWindow(QWidget* window, bool cornered_only) {
    if (!window->isVisible() || IsMainWindow(window)) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    QWidget* main = MainWindowOf(window);
    if (!main || main == window || !main->isVisible()) return;
    const QRect frame = FrameRectOf(window, main);
    if (cornered_only && frame.topLeft() != AvailableArea(window, main).topLeft() &&
        window->frameGeometry().topLeft() != AvailableArea(window, main).topLeft())
        return;
    if (window->property(kPlacedAtProperty).isValid()) {
        if (!StandsByMainWindow(frame, main->frameGeometry())) PlaceBesideMainWindow(window);
        return;
    }
    // Placed by the program: where it stands is the program's choice, unless
    // the window manager took it away from there (farther than a frame's
    // border and title, which the window manager may add at either side).
    const QVariant meant = window->property(kMeantFrameProperty);
    if (!meant.isValid()) return;
    const QSize extra = FrameExtra(window, main);
    const int slack = std::max(extra.width(), extra.height()) + 8;
    const QPoint off = frame.topLeft() - meant.toPoint();
    if (std::abs(off.x()) <= slack && std::abs(off.y()) <= slack) return;
    if (!StandsByMainWindow(frame, main->frameGeometry())) MoveFrameTo(window, main, meant.toPoint());
}

}  // namespace

void SettleShownWindow(QWidget* window) {
    if (!GetsWindowManners(window)) return;
    FocusFirstField(window);
    LayOutNow(window);
    FitWidthToTitle(window);
    if (PlacedBesideMainWindow(window)) PlaceBesideMainWindow(window);
    KeepOnScreen(window);
    if (window->property(kPlacedForShowProperty).toBool())
        window->setProperty(kMeantFrameProperty, FrameRectOf(window, MainWindowOf(window)).topLeft());
    const QWindow* handle = window->windowHandle();
    const bool exposed = handle && handle->isExposed();
    window->setProperty(kAwaitingProperty, !exposed);
    if (exposed) NoteExposed(window);
}

bool AwaitingWindowManager(const QWidget* window) {
    return window && window->property(kAwaitingProperty).toBool();
}

void ExposedByWindowManager(QWidget* window) {
    if (!AwaitingWindowManager(window)) return;
    window->setProperty(kAwaitingProperty, QVariant());
    if (!window->isVisible()) return;
    FitWidthToTitle(window);
    KeepOnScreen(window);
    HoldByMainWindow(window, false);
    NoteExposed(window);
}

void MovedByWindowSystem(QWidget* window) {
    if (!window || !window->isVisible() || AwaitingWindowManager(window)) return;
    const QVariant at = window->property(kExposedAtProperty);
    const QVariant input = window->property(kExposedAtInputProperty);
    if (!at.isValid() || input.toULongLong() != g_user_inputs || Now() - at.toLongLong() > kLateFrameMs) return;
    HoldByMainWindow(window, true);
}

void ForgetWindowPlace(QWidget* window) {
    if (!window) return;
    for (const char* name : {kPlacedForShowProperty, kPlacedAtProperty, kPlacedAtInputProperty, kAwaitingProperty,
                             kMeantFrameProperty, kExposedAtProperty, kExposedAtInputProperty, kFrameAllowedProperty})
        window->setProperty(name, QVariant());
}

void MarkMainWindow(QWidget* window) {
    if (window) window->setProperty(kMainWindowProperty, true);
}

void CloseOnEscape(QWidget* window) {
    if (window && !window->findChild<QObject*>(kEscapeCloserName, Qt::FindDirectChildrenOnly))
        new TEscapeCloser(window);
}

void ShowToolWindow(QWidget* window) {
    if (!window) return;
    CloseOnEscape(window);
    const bool opening = !window->isVisible();
    if (opening) {
        FitWidthToTitle(window);
        PlaceBesideMainWindow(window);
    }
    const QSize before = window->size();
    window->show();
    // What it filled in as it showed (a list whose columns set its width)
    // lays it out now, not later: its place is for the size it shows at.
    LayOutNow(window);
    // A window that lays itself out for its chart as it shows is placed again at its new size.
    if (opening && window->size() != before) PlaceBesideMainWindow(window);
    window->raise();
    window->activateWindow();
}

void ReturnKeyboardOnClose(QApplication& app) {
    static constexpr const char* kName = "KeyboardReturn";
    if (app.findChild<TKeyboardReturn*>(kName, Qt::FindDirectChildrenOnly)) return;
    auto* watcher = new TKeyboardReturn(&app);
    watcher->setObjectName(kName);
    app.installEventFilter(watcher);
}
