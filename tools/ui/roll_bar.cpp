#include "tools/ui/roll_bar.h"

#include "tools/ui/bevel.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// The caption colours of the classic desktop, active and inactive.
const QColor kActiveCaption(0, 0, 128);
const QColor kActiveCaptionText(255, 255, 255);
const QColor kInactiveCaption(128, 128, 128);
const QColor kInactiveCaptionText(192, 192, 192);

bool Contains(const TPixelRect& r, const QPoint& at) {
    return !r.IsEmpty() && at.x() >= r.left && at.x() < r.right && at.y() >= r.top && at.y() < r.bottom;
}

// Three 15 by 13 buttons side by side (minimize, roll-up, close), released
// in the upper row and pressed in the lower one.
QPixmap MakeButtonImages(const QPalette& pal) {
    QPixmap images(3 * kRollBarButtonWidth, 2 * kRollBarHeight);
    images.fill(pal.color(QPalette::Button));
    QPainter p(&images);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect r(column * kRollBarButtonWidth, row * kRollBarHeight, kRollBarButtonWidth, kRollBarHeight);
            DrawBevel(p, r, row == 0 ? TBevel::Raised : TBevel::Pressed, pal);
            const int x = r.left() + 4 + row, y = r.top() + 3 + row;  // the glyph's 7 by 6 box
            p.setPen(Qt::black);
            switch (column) {
            case 0:  // minimize: a bar at the foot
                p.fillRect(x, y + 4, 6, 2, Qt::black);
                break;
            case 1:  // roll up: a triangle pointing up
                for (int i = 0; i < 4; ++i) p.drawLine(x + 3 - i, y + 1 + i, x + 3 + i, y + 1 + i);
                break;
            default:  // close: a cross
                for (int i = 0; i < 6; ++i) {
                    p.drawLine(x + i, y + i, x + i + 1, y + i);
                    p.drawLine(x + 5 - i, y + i, x + 6 - i, y + i);
                }
                break;
            }
        }
    }
    return images;
}

}  // namespace

TRollBar::TRollBar(QWidget* form) : QWidget(form), form_(form) {
    setObjectName("RollBar");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kRollBarHeight);
    form_min_ = form->minimumSize();
    form_max_ = form->maximumSize();
    form_margins_ = form->contentsMargins();
    // The window's own caption and frame go; the bar is its caption now.
    if (form->isWindow()) {
        const QRect keep = form->geometry();
        const bool placed = form->testAttribute(Qt::WA_Moved);
        form->setWindowFlags(form->windowFlags() | Qt::FramelessWindowHint);
        // A window nobody placed yet keeps no place of its own: it is placed
        // as it shows, as every tool window is, not at the screen's corner.
        if (placed) {
            form->setGeometry(keep);
        } else {
            form->resize(keep.size());
            form->setAttribute(Qt::WA_Moved, false);
        }
    }
    QMargins margins = form_margins_;
    margins.setTop(margins.top() + kRollBarHeight);
    form->setContentsMargins(margins);
    form->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
    images_ = MakeButtonImages(palette());
    Place();
    show();
}

TRollBar::~TRollBar() {
    if (!form_) return;
    form_->removeEventFilter(this);
    form_->setContentsMargins(form_margins_);
    form_->setMinimumSize(form_min_);
    form_->setMaximumSize(form_max_);
}

void TRollBar::Place() {
    if (!form_) return;
    setGeometry(0, 0, form_->width(), kRollBarHeight);
    raise();
}

bool TRollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_) {
        switch (event->type()) {
        case QEvent::Resize: Place(); break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowIconChange: update(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TRollBarRects TRollBar::ButtonRects() const { return RollBarRects(width(), height(), shown_); }

void TRollBar::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TRollBar::SetShowClose(bool on) {
    shown_.close = on;
    update();
}

void TRollBar::SetShowRollUp(bool on) {
    shown_.roll_up = on;
    update();
}

void TRollBar::SetShowMinimize(bool on) {
    shown_.minimize = on;
    update();
}

void TRollBar::SetShowIcon(bool on) {
    shown_.icon = on;
    update();
}

void TRollBar::SetMinWidth(int v) {
    limits_.min_width = v;
    ApplyLimits(limits_);
}

void TRollBar::SetMaxWidth(int v) {
    limits_.max_width = v;
    ApplyLimits(limits_);
}

void TRollBar::SetMinHeight(int v) {
    limits_.min_height = v;
    floor_from_roll_up_ = false;
    ApplyLimits(limits_);
}

void TRollBar::SetMaxHeight(int v) {
    limits_.max_height = v;
    ApplyLimits(limits_);
}

// The window system asks the form for its limits: the bar's where they are
// above 0, the form's own elsewhere. The rolled-up floor a window keeps after
// a roll-down is no floor its controls can live with: that height is left to
// the form's layout, else the layout would squeeze the controls into
// whatever smaller height the window is given next.
void TRollBar::ApplyLimits(const TSizeLimits& l, bool floor_at_layout) {
    if (!form_) return;
    int min_height = l.min_height > 0 ? l.min_height : form_min_.height();
    QLayout* layout = form_->layout();
    const bool layout_floor = floor_at_layout && floor_from_roll_up_ && layout && !state_.IsRolledUp();
    if (layout_floor) min_height = 0;
    form_->setMinimumSize(l.min_width > 0 ? l.min_width : form_min_.width(), min_height);
    form_->setMaximumSize(l.max_width > 0 ? l.max_width : form_max_.width(),
                          l.max_height > 0 ? l.max_height : form_max_.height());
    if (layout_floor) {
        // The layout's need holds now, not at its next turn.
        layout->invalidate();
        layout->activate();
    }
}

void TRollBar::SetClientHeight(int h) {
    form_->resize(form_->width(), h);
}

void TRollBar::ToggleRollUp() {
    if (!allow_roll_up_ || !form_) return;
    const bool animate = animate_ && animate_steps_ > 0;
    const TSizeLimits before = limits_;
    TSizeLimits during;
    std::vector<int> heights;
    if (!state_.IsRolledUp()) {
        // What the form holds by itself (its layout's minimum among it) is
        // what it gets back where the bar sets no limit.
        form_min_ = form_->minimumSize();
        form_max_ = form_->maximumSize();
        heights = state_.RollUp(limits_, form_->frameGeometry().height(), form_->height(), height(), animate,
                                animate_steps_);
        during = limits_;
        during.max_height = before.max_height;  // capped only once it is up
    } else {
        heights = state_.RollDown(limits_, height(), animate, animate_steps_);
        // A window that had no floor of its own keeps the rolled-up one.
        floor_from_roll_up_ = !heights.empty() && limits_.min_height > 0 && limits_.min_height == before.min_height;
        during = limits_;
        during.min_height = before.min_height;  // lets go of its floor only once it is down
    }
    if (heights.empty()) return;
    ApplyLimits(during, false);
    for (size_t i = 0; i + 1 < heights.size(); ++i) {
        SetClientHeight(heights[i]);
        form_->repaint();
    }
    ApplyLimits(limits_);
    SetClientHeight(heights.back());
}

void TRollBar::paintEvent(QPaintEvent*) {
    QPixmap buffer(size());
    {
        QPainter p(&buffer);
        const bool active = form_ && form_->isActiveWindow();
        p.fillRect(buffer.rect(), active ? kActiveCaption : kInactiveCaption);
        QFont font("Arial");
        font.setPointSize(8);
        font.setBold(false);
        p.setFont(font);
        p.setPen(active ? kActiveCaptionText : kInactiveCaptionText);
        int x = 1;
        const TRollBarRects r = ButtonRects();
        if (shown_.icon) {
            QIcon icon = form_ ? form_->windowIcon() : QIcon();
            if (icon.isNull()) icon = QApplication::windowIcon();
            if (!icon.isNull())
                p.drawPixmap(QRect(r.icon.left, r.icon.top, r.icon.Width(), r.icon.Height()), icon.pixmap(32, 32));
            x = height() + 1;
        }
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
        const auto button = [&](const TPixelRect& at, int column, TPart part) {
            if (at.IsEmpty()) return;
            const int row = pressed_ == part ? 1 : 0;
            p.drawPixmap(at.left, at.top, images_, column * kRollBarButtonWidth, row * kRollBarHeight,
                         kRollBarButtonWidth, kRollBarHeight);
        };
        button(r.minimize, 0, TPart::Minimize);
        button(r.roll_up, 1, TPart::RollUp);
        button(r.close, 2, TPart::Close);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void TRollBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !form_) return QWidget::mousePressEvent(e);
    const QPoint at = e->position().toPoint();
    const TRollBarRects r = ButtonRects();
    QPointer<TRollBar> self(this);
    if (Contains(r.minimize, at)) {
        pressed_ = TPart::Minimize;
        repaint();
        form_->showMinimized();
    } else if (Contains(r.roll_up, at)) {
        pressed_ = TPart::RollUp;
        repaint();
        if (OnBeforeRollup) OnBeforeRollup(this);
        if (!self) return;
        ToggleRollUp();
        if (OnAfterRollup) OnAfterRollup(this);
    } else if (Contains(r.close, at)) {
        pressed_ = TPart::Close;
        repaint();
        form_->close();  // may free the form and the bar with it
    } else if (Contains(r.icon, at)) {
        if (popup_menu_) popup_menu_->popup(mapToGlobal(QPoint(0, height())));
    } else {
        // The window system moves the window as it moves a captioned one;
        // where it cannot, the bar follows the mouse itself.
        QWindow* window = form_->window()->windowHandle();
        if (window && window->startSystemMove()) return;
        dragging_ = true;
        drag_offset_ = e->globalPosition().toPoint() - form_->window()->pos();
    }
}

void TRollBar::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && form_) form_->window()->move(e->globalPosition().toPoint() - drag_offset_);
    QWidget::mouseMoveEvent(e);
}

void TRollBar::mouseReleaseEvent(QMouseEvent* e) {
    dragging_ = false;
    pressed_ = TPart::None;
    update();
    QWidget::mouseReleaseEvent(e);
}

TQVRollBar::TQVRollBar(QWidget* form) : TRollBar(form) {
    SetAllowRollUp(true);
    SetAnimateRollup(false);
    SetShowClose(true);
    SetShowRollUp(true);
    SetShowIcon(false);
    SetShowMinimize(false);
    SetCaption(QString());
}
