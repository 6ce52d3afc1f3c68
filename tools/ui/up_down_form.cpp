// up_down_form.cpp — see up_down_form.h.
#include "tools/ui/up_down_form.h"

#include "chart/ui/chart_child_window.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// The repeat's timer on the event loop.
class TQtRepeatTimer : public TRepeatTimer {
public:
    explicit TQtRepeatTimer(std::function<void()> tick) {
        // One Start gives one tick, so a repeat goes on only if Start is called again, which also
        // lets each wait have its own length.
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// Turns a direction's number into a place in buttons_: none gives -1, and 1 to 4 (up, down, left,
// right) give 0 to 3. Whoever indexes with it must rule out -1 first.
constexpr int kIndex[5] = {-1, 0, 1, 2, 3};

}  // namespace

// The repeat keeps a reference to the timer, so timer_ must be declared before repeat_ in the
// class. The default timer calls TimerTick; one passed in is not connected to it here.
TUpDownForm::TUpDownForm(QWidget* parent, std::unique_ptr<TRepeatTimer> timer)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      timer_(timer ? std::move(timer) : std::make_unique<TQtRepeatTimer>([this] { TimerTick(); })),
      repeat_(*timer_, [this](TArrowDirection d) { Fire(d); }) {
    setWindowTitle("");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    const struct {
        Qt::ArrowType arrow;
        const char* name;
        int row, column;
    } kButtons[4] = {{Qt::UpArrow, "UpButton", 0, 1},
                     {Qt::DownArrow, "DownButton", 2, 1},
                     {Qt::LeftArrow, "LeftButton", 1, 0},
                     {Qt::RightArrow, "RightButton", 1, 2}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(kButtons[i].name);
        b->setArrowType(kButtons[i].arrow);
        b->setAutoRaise(true);   // flat
        // A click must not take the keyboard focus from the pad, or the arrow keys and Escape
        // would stop reaching keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(22, 22);
        // The table's order has to match the enum: the third entry, i = 2, is direction 3, left,
        // which kIndex turns back into 2.
        const auto direction = static_cast<TArrowDirection>(i + 1);
        connect(b, &QToolButton::pressed, this, [this, direction] { repeat_.Press(direction); });
        connect(b, &QToolButton::released, this, [this] { repeat_.Release(); });
        grid->addWidget(b, kButtons[i].row, kButtons[i].column);
        buttons_[i] = b;
    }
    setFocusPolicy(Qt::StrongFocus);
    FitToButtons();
}

// Ends a held repeat while the timer and the handlers still exist.
TUpDownForm::~TUpDownForm() { repeat_.Release(); }

QToolButton* TUpDownForm::Button(TArrowDirection direction) const {
    const int i = kIndex[static_cast<int>(direction)];
    return i < 0 ? nullptr : buttons_[i];
}

void TUpDownForm::SetShowUpDown(bool show) {
    buttons_[0]->setVisible(show);
    buttons_[1]->setVisible(show);
    FitToButtons();
}

void TUpDownForm::SetShowLeftRight(bool show) {
    buttons_[2]->setVisible(show);
    buttons_[3]->setVisible(show);
    FitToButtons();
}

void TUpDownForm::FitToButtons() {
    // Hiding a button only marks the layout as out of date; activating it first makes sizeHint
    // count the buttons now shown.
    if (layout()) layout()->activate();
    adjustSize();
    setFixedSize(sizeHint());
}

bool TUpDownForm::Enabled(TArrowDirection d) const {
    const std::function<bool()>* query[4] = {&CanUp, &CanDown, &CanLeft, &CanRight};
    const int i = kIndex[static_cast<int>(d)];
    // Asks isHidden and not isVisible, because children of a pad not yet shown are all invisible,
    // though only those switched off should count as disabled.
    if (i < 0 || buttons_[i]->isHidden()) return false;
    // A direction without a query is allowed.
    return !*query[i] || (*query[i])();
}

void TUpDownForm::UpdateButtons() {
    for (int i = 0; i < 4; ++i) buttons_[i]->setEnabled(Enabled(static_cast<TArrowDirection>(i + 1)));
    // A direction that can go no further stops repeating.
    if (repeat_.Held() != TArrowDirection::kNone && !Enabled(repeat_.Held())) repeat_.Release();
}

// Both the repeat and the arrow keys end here. The handler runs before the buttons are refreshed,
// so the queries judge the position after the move.
void TUpDownForm::Fire(TArrowDirection d) {
    const std::function<void()>* event[4] = {&OnUp, &OnDown, &OnLeft, &OnRight};
    const int i = kIndex[static_cast<int>(d)];
    if (i >= 0 && *event[i]) (*event[i])();
    UpdateButtons();
}

void TUpDownForm::showEvent(QShowEvent* event) {
    UpdateButtons();
    QWidget::showEvent(event);
}

void TUpDownForm::keyPressEvent(QKeyEvent* event) {
    TArrowDirection d = TArrowDirection::kNone;
    switch (event->key()) {
        case Qt::Key_Escape: close(); return;
        case Qt::Key_Up: d = TArrowDirection::kUp; break;
        case Qt::Key_Down: d = TArrowDirection::kDown; break;
        case Qt::Key_Left: d = TArrowDirection::kLeft; break;
        case Qt::Key_Right: d = TArrowDirection::kRight; break;
        default: QWidget::keyPressEvent(event); return;
    }
    // Keys go past the repeat, since a held key already arrives as a series of presses. The check
    // is needed because a disabled button does not stop its key.
    if (Enabled(d)) Fire(d);
}

TUpDownForm* OpenArrowPad(TChartChildWindow& window, const QPoint& at, bool left_right,
                          std::function<void(TArrowDirection)> move, std::function<bool(TArrowDirection)> can_move) {
    auto* pad = new TUpDownForm(&window);
    // The pad deletes itself when closed, so a caller must not use the returned pointer after
    // that.
    pad->setAttribute(Qt::WA_DeleteOnClose);
    pad->SetShowUpDown(true);
    pad->SetShowLeftRight(left_right);
    const auto bind = [&](TArrowDirection d, std::function<void()>& on, std::function<bool()>& can) {
        // The function returns while the pad is still open, so the handler keeps copies of move
        // and d; the window is held by reference and outlives the pad as its parent.
        on = [move, d, &window] {
            if (move) move(d);
            window.RepaintChart();
        };
        // Without can_move the queries stay empty, which Enabled takes as yes for the buttons
        // shown.
        if (can_move) can = [can_move, d] { return can_move(d); };
    };
    bind(TArrowDirection::kUp, pad->OnUp, pad->CanUp);
    bind(TArrowDirection::kDown, pad->OnDown, pad->CanDown);
    bind(TArrowDirection::kLeft, pad->OnLeft, pad->CanLeft);
    bind(TArrowDirection::kRight, pad->OnRight, pad->CanRight);
    // Modal, so no other command of the program frees what it moves while
    // it is up.
    pad->setWindowModality(Qt::ApplicationModal);
    pad->move(at);
    // Showing triggers UpdateButtons, so the handlers and queries must be bound by now; the
    // modality too takes effect only if set before the pad is visible.
    pad->show();
    pad->activateWindow();
    pad->setFocus();
    return pad;
}
