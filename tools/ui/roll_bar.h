// roll_bar.h — the thin caption bar of the small tool windows. Put on a form,
// TRollBar takes the place of the window's own caption and frame: it shows
// an optional icon and a caption, has minimize, roll-up and close buttons,
// moves the window when dragged and rolls it up to the bar and down again.
// A rolled-up window is held at its height by equal minimum and maximum
// heights, so the user cannot make it taller until it is rolled down.
// TQVRollBar is the preset the tool windows make in their constructor.
#pragma once
#include "tools/roll_bar_layout.h"

#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class TRollBar : public QWidget {
    Q_OBJECT

public:
    // Puts the bar on top of `form` and makes the form a frameless window
    // (call before the form is first shown). The form's layout keeps below
    // the bar; its size limits answer the bar's limits where they are above 0.
    explicit TRollBar(QWidget* form);
    ~TRollBar() override;

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    bool ShowClose() const { return shown_.close; }
    void SetShowClose(bool on);
    bool ShowRollUp() const { return shown_.roll_up; }
    void SetShowRollUp(bool on);
    bool ShowMinimize() const { return shown_.minimize; }
    void SetShowMinimize(bool on);
    bool ShowIcon() const { return shown_.icon; }
    void SetShowIcon(bool on);
    bool AnimateRollup() const { return animate_; }
    void SetAnimateRollup(bool on) { animate_ = on; }
    uint16_t AnimateSteps() const { return animate_steps_; }
    void SetAnimateSteps(uint16_t steps) { animate_steps_ = steps; }
    QMenu* PopupMenu() const { return popup_menu_; }
    void SetPopupMenu(QMenu* menu) { popup_menu_ = menu; }
    bool AllowRollUp() const { return allow_roll_up_; }
    void SetAllowRollUp(bool on) { allow_roll_up_ = on; }
    bool IsRolledUp() const { return state_.IsRolledUp(); }

    // The window's size limits; 0 is no limit of the bar's own.
    const TSizeLimits& Limits() const { return limits_; }
    void SetMinWidth(int v);
    void SetMaxWidth(int v);
    void SetMinHeight(int v);
    void SetMaxHeight(int v);

    std::function<void(TRollBar* sender)> OnBeforeRollup;
    std::function<void(TRollBar* sender)> OnAfterRollup;

    // Rolls the form up to the bar, or down to its height before; nothing
    // while rolling up is not allowed.
    void ToggleRollUp();

    // Where the buttons and the icon are now, in the bar's pixels.
    TRollBarRects ButtonRects() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TPart { None, Minimize, RollUp, Close };
    void ApplyLimits(const TSizeLimits& limits, bool floor_at_layout = true);
    void SetClientHeight(int height);
    void Place();

    QPointer<QWidget> form_;
    QString caption_;
    TRollBarShown shown_;
    bool animate_ = false;
    uint16_t animate_steps_ = 0;
    QPointer<QMenu> popup_menu_;
    bool allow_roll_up_ = true;
    TSizeLimits limits_;
    TRollUpState state_;
    bool floor_from_roll_up_ = false;   // the height floor is the one a roll-up left
    TPart pressed_ = TPart::None;
    // The form's own limits and margins, given back when the bar goes.
    QSize form_min_, form_max_;
    QMargins form_margins_;
    // Moving the window by hand where the window system cannot move it.
    bool dragging_ = false;
    QPoint drag_offset_;
    QPixmap images_;  // three buttons, released above, pressed below
};

class TQVRollBar : public TRollBar {
    Q_OBJECT

public:
    // Roll-up and close shown, no icon, no minimize, no animation, no caption.
    explicit TQVRollBar(QWidget* form);
};
