// up_down_form.h — the arrow pad that moves a selection on the chart: four
// flat arrow buttons on a small window that stays on top. Holding a button
// moves at once, again after half a second and then every 90 ms; the arrow
// keys move once; Esc closes the pad. A direction whose query answers false
// cannot be pressed.
#pragma once
#include "tools/arrow_repeat.h"

#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

class TUpDownForm : public QWidget {
    Q_OBJECT
public:
    // `timer` runs the repeat; none gives one on the event loop.
    explicit TUpDownForm(QWidget* parent = nullptr, std::unique_ptr<TRepeatTimer> timer = nullptr);
    ~TUpDownForm() override;

    // One event and one optional enable query per direction (none: always enabled).
    std::function<void()> OnUp, OnDown, OnLeft, OnRight;
    std::function<bool()> CanUp, CanDown, CanLeft, CanRight;

    void SetShowUpDown(bool show);
    void SetShowLeftRight(bool show);
    // Asks the queries again.
    void UpdateButtons();
    // The repeat's timer ran out.
    void TimerTick() { repeat_.Tick(); }
    TArrowDirection Held() const { return repeat_.Held(); }
    QToolButton* Button(TArrowDirection direction) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Fire(TArrowDirection direction);
    bool Enabled(TArrowDirection direction) const;
    void FitToButtons();

    std::unique_ptr<TRepeatTimer> timer_;
    TArrowRepeat repeat_;
    QToolButton* buttons_[4] = {};   // up, down, left, right
};

class TChartChildWindow;

// The chart window's arrow pad, opened at `at` (global), with up and down
// only ("Move Group Vertically") or all four ("Move Selection"); each press
// moves the selection one step by `move`, and `can_move` answers whether a
// direction still can. The pad is modal, the window's, and freed when it
// closes.
TUpDownForm* OpenArrowPad(TChartChildWindow& window, const QPoint& at, bool left_right,
                          std::function<void(TArrowDirection)> move,
                          std::function<bool(TArrowDirection)> can_move = nullptr);
