// qt_test_support.h — what the window tests share: one application object on
// the offscreen platform (the programs' own, which shows an exception that
// reaches the event loop as a message), a private base folder for the ini files, and a way
// to act on a modal box once it is up, and the closing of the windows a failed
// check leaves open.
#pragma once
#include "core/folders.h"
#include "core/ui/application.h"
#include "core/ui/tests/recording_viewer.h"
#include "platform/tests/test_wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_HAS_ASAN_FEATURE 1
#endif
#endif
#ifndef QV_TEST_HAS_ASAN_FEATURE
#define QV_TEST_HAS_ASAN_FEATURE 0
#endif
#if defined(__SANITIZE_ADDRESS__) || QV_TEST_HAS_ASAN_FEATURE
#include <sanitizer/lsan_interface.h>
#endif

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// While alive, what is allocated is not reported as leaked. Qt's own frames
// are built without exception cleanups: an exception passing through them on
// its way to the application object's guard drops what they held, which is
// Qt's to lose and no fault of the code under test.
struct TUnwindThroughQt {
#if defined(__SANITIZE_ADDRESS__) || QV_TEST_HAS_ASAN_FEATURE
    TUnwindThroughQt() { __lsan_disable(); }
    ~TUnwindThroughQt() { __lsan_enable(); }
#else
    TUnwindThroughQt() {}
    ~TUnwindThroughQt() {}
#endif
    TUnwindThroughQt(const TUnwindThroughQt&) = delete;
    TUnwindThroughQt& operator=(const TUnwindThroughQt&) = delete;
};

// Runs the event loop until `done` holds or kTestWaitMs have passed; gives
// whether `done` holds.
inline bool WaitFor(const std::function<bool()>& done, int ms = kTestWaitMs) {
    return WaitUntil(done, [] { QApplication::processEvents(QEventLoop::AllEvents, 5); QThread::msleep(1); }, ms);
}

namespace qv_test_detail {

inline bool Holds(const std::vector<QPointer<QWidget>>& list, const QWidget* w) {
    return std::any_of(list.begin(), list.end(), [w](const QPointer<QWidget>& p) { return p.data() == w; });
}

// The modal windows up now, the topmost first.
inline std::vector<QPointer<QWidget>> ModalWindowsUp() {
    std::vector<QPointer<QWidget>> up;
    if (QWidget* top = QApplication::activeModalWidget(); top && top->isVisible()) up.emplace_back(top);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal() && !Holds(up, w)) up.emplace_back(w);
    return up;
}

inline int FailedParts() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return 0;
    const ::testing::TestResult* result = info->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

// Ends one modal window (or open menu) the way that cannot ask anything back:
// hiding a dialog ends its exec() at once, without the close questions a
// reject() or a close event may put up.
inline void EndOne(QWidget* w) {
    if (qobject_cast<QDialog*>(w)) w->hide();
    else {
        w->close();
        if (w->isVisible()) w->hide();
    }
}

// Closes open menus and the modal windows above `keep` (those that were up
// before the awaited window came), topmost first. True once nothing more is left.
inline bool CloseModalWindowsAbove(const std::vector<QPointer<QWidget>>& keep) {
    for (int i = 0; i < 100; ++i) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            EndOne(popup);
            continue;
        }
        const auto up = ModalWindowsUp();
        const auto extra = std::find_if(up.begin(), up.end(), [&keep](const QPointer<QWidget>& w) { return w && !Holds(keep, w); });
        if (extra == up.end()) return true;
        EndOne(*extra);
    }
    return false;
}

// Notes each window shown while it is alive: a window in the way when a wait
// began may be closed and shown again as the very window awaited.
class TShowWatch : public QObject {
public:
    TShowWatch() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown_.emplace_back(static_cast<QWidget*>(o));
        return false;
    }
    bool Shown(const QWidget* w) const { return Holds(shown_, w); }

private:
    std::vector<QPointer<QWidget>> shown_;
};

struct TModalWait {
    std::function<void(QWidget*)> act;
    std::function<bool(QWidget*)> wanted;
    std::string what;
    std::vector<QPointer<QWidget>> before;  // up when the wait began: not the awaited window
    std::unique_ptr<TShowWatch> watch = std::make_unique<TShowWatch>();
    QElapsedTimer since;
    int ms = kTestWaitMs;
    bool popup = false;  // awaits an open menu rather than a modal window
    bool over = false;   // ran, failed, or its test ended: never acts again
    bool acted = false;
};

// Once a check has failed while windows the test was driving are up, they are
// closed, and closed again as long as the failed test opens more, so that the
// test ends at once with its message rather than sitting in a dialog's event
// loop until the test runner gives up on it. A fatal failure closes every
// modal window; a failure that lets its test go on closes those above the
// ones that were up before the awaited window came.
class TFailureCloser : public ::testing::EmptyTestEventListener {
public:
    static TFailureCloser& Get() {
        static TFailureCloser* closer = [] {
            auto* c = new TFailureCloser;
            ::testing::UnitTest::GetInstance()->listeners().Append(c);  // the runner owns it
            return c;
        }();
        return *closer;
    }
    // Closes what is above `keep` now and keeps doing so until only `keep` is left.
    void CloseAbove(std::vector<QPointer<QWidget>> keep) {
        keep_ = std::move(keep);
        everything_ = false;
        Arm();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.fatally_failed() || !QCoreApplication::instance()) return;
        keep_.clear();
        everything_ = true;
        Arm();
    }
    // A wait still pending when its test ends would act in a later test, on
    // what the ended one held: it fails its own test and never acts.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::weak_ptr<TModalWait>& p : pending_)
            if (auto wait = p.lock(); wait && !wait->over) {
                wait->over = true;
                wait->watch.reset();
                ADD_FAILURE() << "the test ended while it still waited for a " << wait->what;
            }
        pending_.clear();
        if (timer_) timer_->stop();
        everything_ = false;
        keep_.clear();
    }
    void Pending(const std::shared_ptr<TModalWait>& wait) {
        std::erase_if(pending_, [](const std::weak_ptr<TModalWait>& p) { return p.expired(); });
        pending_.push_back(wait);
    }

private:
    void Arm() {
        if (!timer_) {
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setInterval(10);
            QObject::connect(timer_, &QTimer::timeout, [this] {
                if (CloseModalWindowsAbove(everything_ ? std::vector<QPointer<QWidget>>{} : keep_) && !everything_) timer_->stop();
            });
        }
        timer_->start();
    }
    QTimer* timer_ = nullptr;
    std::vector<std::weak_ptr<TModalWait>> pending_;
    std::vector<QPointer<QWidget>> keep_;
    bool everything_ = false;
};

// The awaited window, when it is up: a modal window that was not up when the
// wait began, or has been shown again since, and that `wanted` takes.
inline QWidget* AwaitedWindow(const TModalWait& wait) {
    if (wait.popup) {
        QWidget* menu = QApplication::activePopupWidget();
        return menu && menu->isVisible() && (!wait.wanted || wait.wanted(menu)) ? menu : nullptr;
    }
    for (const QPointer<QWidget>& w : ModalWindowsUp())
        if (w && (!Holds(wait.before, w) || wait.watch->Shown(w)) && (!wait.wanted || wait.wanted(w))) return w;
    return nullptr;
}

inline std::string Described(const QWidget* w) {
    if (!w) return "none";
    return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
}

inline void PollForModal(std::shared_ptr<TModalWait> wait) {
    QTimer::singleShot(5, [wait] {
        if (wait->over) return;
        if (QWidget* w = AwaitedWindow(*wait)) {
            wait->over = true;
            wait->acted = true;
            std::vector<QPointer<QWidget>> keep = wait->before;
            keep.erase(std::remove_if(keep.begin(), keep.end(), [w](const QPointer<QWidget>& k) { return k.data() == w; }),
                       keep.end());
            wait->watch.reset();
            const int failed = FailedParts();
            wait->act(w);
            if (FailedParts() > failed) TFailureCloser::Get().CloseAbove(keep);
            return;
        }
        if (wait->since.elapsed() < wait->ms) {
            PollForModal(wait);
            return;
        }
        wait->over = true;
        wait->watch.reset();
        const auto up = ModalWindowsUp();
        ADD_FAILURE() << "no " << wait->what << " came up within " << wait->ms / 1000.0
                      << " s; the modal window up is " << Described(up.empty() ? nullptr : up.front().data());
        TFailureCloser::Get().CloseAbove({});
    });
}

}  // namespace qv_test_detail

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "core_ui_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: tearing it down among the library's own
    // static objects at exit crashes.
    static TQvApplication* app = [] {
        OpenNothingOnTheDesktop();
        return new TQvApplication(argc, argv);
    }();
    qv_test_detail::TFailureCloser::Get();
    return *app;
}

// A base folder of its own for each test, so the ini files start empty.
class TTestBase {
public:
    TTestBase() {
        TestApp();
        root_ = std::filesystem::temp_directory_path() / ("qv_ui_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "bin");
        UseExeFolder((root_ / "bin").string());
    }
    ~TTestBase() {
        UseExeFolder("");
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

// Runs `act` on the next modal window the event loop shows: one that was not
// already up when this was called, so that a dialog still open behind is never
// taken for the box the test waits for. `wanted`, when given, picks the window
// (its class or title); `what` names it in the failure message. The wait is
// bounded by time, never by a count of short polls. When a check inside `act`
// fails, the window and any it opened are closed before the test goes on; when
// no such window comes at all, the test fails and `act` is not run.
using TModalWaitHandle = std::shared_ptr<qv_test_detail::TModalWait>;

inline TModalWaitHandle WhenModalShown(std::function<void(QWidget*)> act, std::function<bool(QWidget*)> wanted = {},
                                       std::string what = "new modal window", int ms = kTestWaitMs) {
    auto wait = std::make_shared<qv_test_detail::TModalWait>();
    wait->ms = ms;
    wait->act = std::move(act);
    wait->wanted = std::move(wanted);
    wait->what = std::move(what);
    wait->before = qv_test_detail::ModalWindowsUp();
    wait->since.start();
    qv_test_detail::TFailureCloser::Get().Pending(wait);
    qv_test_detail::PollForModal(wait);
    return wait;
}

// Ends a wait whose window did not come where the test expected it: it never
// acts after this, so `act` may refer to what is about to go. Gives whether
// it had acted.
inline bool StopWaiting(const TModalWaitHandle& wait) {
    wait->over = true;
    wait->watch.reset();
    return wait->acted;
}

// Runs `act` on the popup menu once one is open, bounded by time as above.
inline void WhenPopupShown(std::function<void(QMenu*)> act) {
    auto wait = std::make_shared<qv_test_detail::TModalWait>();
    wait->act = [act = std::move(act)](QWidget* w) { act(qobject_cast<QMenu*>(w)); };
    wait->wanted = [](QWidget* w) { return qobject_cast<QMenu*>(w) != nullptr; };
    wait->what = "popup menu";
    wait->popup = true;
    wait->before = qv_test_detail::ModalWindowsUp();
    wait->since.start();
    qv_test_detail::TFailureCloser::Get().Pending(wait);
    qv_test_detail::PollForModal(wait);
}

// The same, for a window of class W: `act` gets it as a W.
// (dynamic_cast: not every form declares itself to Qt's meta-object system).
template <class W>
TModalWaitHandle WhenShown(std::function<void(W*)> act, int ms = kTestWaitMs) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(W).name(), nullptr, nullptr, &status);
    std::string what = status == 0 && name ? name : typeid(W).name();
    std::free(name);
    return WhenModalShown([act = std::move(act)](QWidget* w) { act(dynamic_cast<W*>(w)); },
                          [](QWidget* w) { return dynamic_cast<W*>(w) != nullptr; }, what, ms);
}

// Closes every modal window and open menu the test left up.
inline void CloseModalWindows() { qv_test_detail::CloseModalWindowsAbove({}); }

// Runs `act` and gives how many modal windows came up meanwhile, each closed
// at once: for a command that must open none.
inline int ModalWindowsDuring(const std::function<void()>& act) {
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            ++opened;
            qv_test_detail::EndOne(w);
        }
    });
    watch.start(5);
    act();
    QApplication::processEvents();
    return opened;
}

// Runs `act` and gives how many file dialogs came up meanwhile, each answered
// Cancel as a user who wanted none would.
inline int FileDialogsDuring(const std::function<void()>& act) {
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++opened;
            dialog->reject();
        }
    });
    watch.start(5);
    act();
    QApplication::processEvents();
    return opened;
}

// What an open file dialog shows, and its name typed as the user types it:
// the name field emptied, the name keyed in (in its folder, when it has
// one), Return pressed. A dialog still
// open after that (it asked about replacing a file and was told No) is then
// cancelled. Gives whether the dialog took the name.
struct TFileDialogSeen {
    QString title;
    QStringList filters;
    QString folder;
    bool took = false;
};
inline TFileDialogSeen ChooseInFileDialog(QWidget* w, const std::string& name) {
    TFileDialogSeen seen;
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
        ADD_FAILURE() << "not a file dialog: " << qv_test_detail::Described(w);
        if (w) qv_test_detail::EndOne(w);
        return seen;
    }
    seen.title = dialog->windowTitle();
    seen.filters = dialog->nameFilters();
    seen.folder = dialog->directory().absolutePath();
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        ADD_FAILURE() << "the file dialog has no name field";
        dialog->reject();
        return seen;
    }
    // A name with a folder: the user goes to the folder, then types the name
    // (typing a path would have the dialog's completer take the Return).
    QString file = QString::fromStdString(name);
    if (const qsizetype slash = file.lastIndexOf('/'); slash >= 0) {
        dialog->setDirectory(file.left(slash == 0 ? 1 : slash));
        file = file.mid(slash + 1);
    }
    edit->clear();
    QTest::keyClicks(edit, file);
    QTest::keyClick(edit, Qt::Key_Return);
    seen.took = !dialog->isVisible();
    if (!seen.took) dialog->reject();
    return seen;
}

// A name keyed into an open file dialog as on a desktop: the dialog's
// window active and its name field holding the keyboard while the name is
// typed and Return pressed (the toolkit then treats the field's text
// differently from an unfocused one). A box the dialog shows to refuse the
// name is closed and its text given in `refused`; a dialog still open after
// that is cancelled.
struct TFileDialogKeyed : TFileDialogSeen {
    bool focused = false;
    QString refused;
};
inline TFileDialogKeyed KeyIntoFileDialog(QWidget* w, const std::string& name) {
    TFileDialogKeyed keyed;
    auto* dialog = qobject_cast<QFileDialog*>(w);
    auto* edit = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!edit) {
        ADD_FAILURE() << "not a file dialog with a name field: " << qv_test_detail::Described(w);
        if (w) qv_test_detail::EndOne(w);
        return keyed;
    }
    keyed.title = dialog->windowTitle();
    keyed.filters = dialog->nameFilters();
    keyed.folder = dialog->directory().absolutePath();
    dialog->activateWindow();
    edit->setFocus();
    keyed.focused = WaitFor([edit] { return edit->hasFocus(); });
    edit->clear();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(name));
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&keyed] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            keyed.refused = box->text();
            box->reject();
        }
    });
    boxes.start(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    boxes.stop();
    keyed.took = !dialog->isVisible();
    if (!keyed.took) dialog->reject();
    return keyed;
}

// The window the window system sends a key to now: the open menu's or
// popup's own window (an open popup grabs the keyboard), else the window
// holding the keyboard focus, else the active window.
inline QWindow* KeyWindowNow() {
    QWidget* at = QApplication::activePopupWidget();
    if (!at) at = QApplication::focusWidget();
    if (!at) at = QApplication::activeWindow();
    return at ? at->window()->windowHandle() : nullptr;
}

// Presses and releases `key` where the window system sends it (KeyWindowNow).
inline void KeyClickWhereSent(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    if (QWindow* window = KeyWindowNow()) QTest::keyClick(window, key, mods);
}

// Sees `window` activated while it lives: a test that activates another
// window as the window manager would (its answer to a close) waits for that
// activation to have come, bounded by time, before it looks where the
// keyboard went.
class TActivationSeen final : public QObject {
public:
    explicit TActivationSeen(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate) seen = true;
        return false;
    }

private:
    QWidget* window_;
};

// Makes `window` the application's active window, as the window manager does
// for the window the user clicks, so that keys sent to
// QApplication::focusWidget() reach it. A tool window of another counts as
// that one's own for QWindow::isActive, and the offscreen platform may deliver
// an earlier activation after a later one, so this waits for the application's
// own answer. False when it never comes.
inline bool ActivateForKeys(QWidget* window) {
    window = window->window();
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < kTestWaitMs) {
        if (QApplication::activeWindow() == window) return true;
        if (window->windowHandle()) window->windowHandle()->requestActivate();
        else window->activateWindow();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return QApplication::activeWindow() == window;
}
