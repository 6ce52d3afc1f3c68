/*
 * Runs a colour swatch button, the palette it drops down and the colour dialog reached from that
 * palette. A click builds a pop-up as a child of the button; a pick there, or a confirmed dialog,
 * comes back through SetColor, which stores the colour and announces it. Both kinds of button
 * inherit one press state, kept in step with mouse, keyboard and focus, and add their own click
 * action and painting. One file-wide pointer tracks the open pop-up. Callbacks and the modal
 * dialog can destroy widgets, so the code that runs them holds guarded pointers and tests them
 * afterwards.
 */
#include "tools/ui/color_button.h"

#include "core/ui/ini_controls.h"
#include "tools/color_palette.h"
#include "tools/ui/bevel.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cctype>

namespace {

QRect ToQRect(const TPixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// The one pop-up open at a time, whichever button opened it.
QPointer<TPopUpColorBox> current_popup;

// Reads "ColorA=BBGGRR" lines into the colour dialog's custom colours; lines
// of any other shape are passed over.
void ApplyCustomColors(const std::vector<std::string>& lines) {
    // "ColorB=0000FF" has its '=' at 6 and the letter B, so index 1 gets the value 0xFF, which is
    // red in BBGGRR order. QColorDialog keeps its custom colours statically for the whole program,
    // so slots that no line names keep what an earlier dialog left there.
    for (const std::string& line : lines) {
        const auto eq = line.find('=');
        // Five letters of "Color" and one slot letter put '=' at index 6, which also guarantees
        // that line[5] exists below.
        if (eq != 6 || line.compare(0, 5, "Color") != 0) continue;
        // The cast matters because toupper is undefined for a negative char.
        const int index = std::toupper(static_cast<unsigned char>(line[5])) - 'A';
        if (index < 0 || index >= QColorDialog::customCount()) continue;
        bool ok = false;
        const uint value = QString::fromStdString(line.substr(eq + 1)).trimmed().toUInt(&ok, 16);
        if (!ok || value > 0xFFFFFFu) continue;
        QColorDialog::setCustomColor(index, ColorFromWindows(static_cast<int32_t>(value)));
    }
}

// Folds the colour dialog to its basic and custom colours: the picker, its
// value fields and the buttons that work with them are hidden until "Define
// Custom Colors >>" unfolds them. A dialog laid out otherwise is left whole.
void FoldColorPicker(QColorDialog& dialog) {
    QList<QWidget*> picker;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // These widget classes are private to Qt, so the class name is the handle on them;
        // matching its end also accepts a namespace prefix.
        const QByteArray kind = w->metaObject()->className();
        if (kind.endsWith("QColorPicker") || kind.endsWith("QColorLuminancePicker") || kind.endsWith("QColorShower"))
            picker.push_back(w);
    }
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    // Leaving before anything is hidden means the picker is never folded away without a button to
    // bring it back.
    if (picker.isEmpty() || !layout) return;
    // The texts are looked up in QColorDialog's own translation context, so the match also holds
    // under a translated interface.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QColorDialog::tr("&Add to Custom Colors") || b->text() == QColorDialog::tr("&Pick Screen Color"))
            picker.push_back(b);
    for (QWidget* w : picker) w->hide();
    auto* unfold = new QPushButton("&Define Custom Colors >>", &dialog);
    unfold->setObjectName("DefineCustomColorsButton");
    // A push button in a dialog is auto-default unless told otherwise, and would then take Enter
    // from the dialog's default button while it has the focus.
    unfold->setAutoDefault(false);
    layout->insertWidget(layout->count() - 1, unfold, 0, Qt::AlignLeft);
    // The captured raw pointers belong to children of the dialog, and the dialog is the
    // connection's context, so the lambda cannot run after they are gone. Unfolding works one way:
    // the button is disabled afterwards.
    QObject::connect(unfold, &QPushButton::clicked, &dialog, [picker, unfold] {
        for (QWidget* w : picker) w->show();
        unfold->setEnabled(false);
    });
}

}  // namespace

// ---- TWin95PushControl ----

TWin95PushControl::TWin95PushControl(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so a paintEvent has to cover the whole rectangle;
    // PaintFace does so with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TWin95PushControl::SetPressed(bool on) {
    // Mouse moves call this continuously while the button is held; without the test each of them
    // would repaint.
    if (pressed_ == on) return;
    pressed_ = on;
    update();
}

void TWin95PushControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    mouse_down_ = true;
    SetPressed(true);
}

void TWin95PushControl::mouseMoveEvent(QMouseEvent* e) {
    if (mouse_down_) SetPressed(rect().contains(e->position().toPoint()));
    QWidget::mouseMoveEvent(e);
}

void TWin95PushControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !mouse_down_) return QWidget::mouseReleaseEvent(e);
    mouse_down_ = false;
    // The press state is finished with before Click, because Click can run a modal dialog with its
    // own event loop before it returns.
    const bool inside = pressed_ && rect().contains(e->position().toPoint());
    SetPressed(false);
    if (inside) Click();
}

void TWin95PushControl::keyPressEvent(QKeyEvent* e) {
    // Auto-repeat is left out so that a held Space counts as one press, not a series.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        SetPressed(true);
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Click();
    } else {
        QWidget::keyPressEvent(e);
    }
}

void TWin95PushControl::keyReleaseEvent(QKeyEvent* e) {
    // pressed_ rules out a Space that went down in another widget before the focus came here;
    // mouse_down_ rules out a Space let go during a mouse press, which the mouse release will
    // settle.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && pressed_ && !mouse_down_) {
        SetPressed(false);
        Click();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

int TWin95PushControl::PaintFace(QPainter& p, int focus_inset) {
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    DrawBevel(p, rect(), pressed_ ? TBevel::Pressed : TBevel::Raised, pal);
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
        // drawRect's outline reaches one pixel past the given width and height; the extra -1 keeps
        // the inset equal on the four sides.
        p.drawRect(rect().adjusted(focus_inset, focus_inset, -focus_inset - 1, -focus_inset - 1));
    }
    // Pressed, the face moves one pixel down and right.
    return pressed_ ? 1 : 0;
}

void TWin95PushControl::focusOutEvent(QFocusEvent* e) {
    // Losing the focus abandons the press: with mouse_down_ cleared, the later release goes to the
    // base class and does not click.
    mouse_down_ = false;
    SetPressed(false);
    QWidget::focusOutEvent(e);
}

// ---- TWin95ColorButton ----

TWin95ColorButton::TWin95ColorButton(QWidget* parent) : TWin95PushControl(parent) {
    resize(46, 24);
}

// An open pop-up is a child of the button and goes with it.
TWin95ColorButton::~TWin95ColorButton() = default;

void TWin95ColorButton::SetColor(int32_t color) {
    if (color == color_) return;
    // Stored before the callback, so a handler that reads Color() already gets the new value.
    color_ = color;
    if (OnColorChange) OnColorChange(this);
    update();
}

void TWin95ColorButton::Click() {
    // The pop-up is opened first and does not block, so an OnClick handler can already reach it
    // through PopUp().
    popup_ = TPopUpColorBox::Open(this);
    if (OnClick) OnClick(this);
}

bool TWin95ColorButton::RunColorDialog(QWidget* parent, int32_t& color) {
    ApplyCustomColors(custom_colors_);
    // Made on the heap: should its parent window go while it is up, the
    // window frees it, not the stack.
    QPointer<QColorDialog> dialog = new QColorDialog(ColorFromWindows(color), parent);
    // Ours, not the desktop's, so that it behaves alike everywhere.
    dialog->setOptions(dialog_options_ | QColorDialog::DontUseNativeDialog);
    // The fold looks for Qt's own child widgets, so it relies on the native dialog being switched
    // off above.
    if (!full_open_) FoldColorPicker(*dialog);
    // The guarded pointer is tested after exec because the parent may have deleted the dialog
    // meanwhile; then there is nothing to read or delete, and `color` stays as it was, as it does
    // on Cancel.
    const bool confirmed = dialog->exec() == QDialog::Accepted && dialog;
    if (!dialog) return false;
    if (confirmed) color = WindowsFromColor(dialog->selectedColor());
    delete dialog.data();
    return confirmed;
}

void TWin95ColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int shift = PaintFace(p, 2);
    // At the default 46 by 24, unpressed, the swatch starts at (5, 5) and is 26 by 12, which
    // leaves room on the right for the triangle.
    const QRect swatch(5 + shift, 5 + shift, width() - 20, height() - 12);
    p.fillRect(swatch, isEnabled() ? ColorFromWindows(color_) : pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(swatch.right() + 1, swatch.top() + 1, swatch.right() + 1, swatch.bottom() + 1);
    p.drawLine(swatch.left() + 1, swatch.bottom() + 1, swatch.right() + 1, swatch.bottom() + 1);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(swatch.left() - 1, swatch.top() - 1, swatch.right(), swatch.top() - 1);
    // The drop-down triangle, centred in the rightmost 12 pixels.
    p.setPen(isEnabled() ? QColor(Qt::black) : pal.color(QPalette::Dark));
    const int cx = width() - 12 + 3 + shift;
    const int cy = height() / 2 - 1 + shift;
    // At 46 by 24, unpressed, cx is 37 and cy 11: the rows run 37 to 42, 38 to 41 and 39 to 40, a
    // triangle pointing down.
    for (int i = 0; i < 3; ++i) p.drawLine(cx + i, cy + i, cx + 5 - i, cy + i);
}

// ---- TWin95Button ----

TWin95Button::TWin95Button(const QString& caption, QWidget* parent)
    : TWin95PushControl(parent), caption_(caption) {
    resize(40, 20);
    const int amp = caption_.indexOf('&');
    // Looks at the first '&' alone: "&More..." gives 'M', while "&&" is a literal ampersand and
    // leaves the accelerator null.
    if (amp >= 0 && amp + 1 < caption_.size() && caption_[amp + 1] != '&') accelerator_ = caption_[amp + 1].toUpper();
}

void TWin95Button::Click() {
    if (OnClick) OnClick();
}

void TWin95Button::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    // The bare letter is enough, in either case and without Alt, when this button has the focus. A
    // disabled button falls through to the base handler.
    if (isEnabled() && !accelerator_.isNull() && text.size() == 1 && text[0].toUpper() == accelerator_ &&
        !(e->modifiers() & Qt::ControlModifier)) {
        Click();
        return;
    }
    TWin95PushControl::keyPressEvent(e);
}

void TWin95Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int shift = PaintFace(p, 3);
    p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect().translated(shift, shift), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
}

// ---- TPopUpColorBox ----

TPopUpColorBox* TPopUpColorBox::Current() { return current_popup; }

TPopUpColorBox* TPopUpColorBox::Open(TWin95ColorButton* owner) {
    // With WA_DeleteOnClose, close() schedules the deletion for later, so the old pop-up can still
    // exist while current_popup moves on to the new one.
    if (current_popup) current_popup->close();
    auto* popup = new TPopUpColorBox(owner);
    current_popup = popup;
    const QPoint corner = owner->mapToGlobal(QPoint(0, 0));
    const TPixelRect button{corner.x(), corner.y(), corner.x() + owner->width(), corner.y() + owner->height()};
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    // With no screen at all a 65536-pixel square stands in, so placement still has bounds to work
    // with.
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const TPixelPoint at = PlacePalettePopup(button, {s.left(), s.top(), s.left() + s.width(), s.top() + s.height()});
    popup->move(at.x, at.y);
    popup->show();
    popup->activateWindow();
    // Focus on "More" makes the keyboard work at once: Enter, Space and the accelerator click it,
    // and Esc, which it does not handle, passes up to the pop-up.
    popup->more_->setFocus(Qt::PopupFocusReason);
    return popup;
}

TPopUpColorBox::TPopUpColorBox(TWin95ColorButton* owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt sends moves only while a button is held, and the highlight could not
    // follow a hovering pointer.
    setMouseTracking(true);
    setFixedSize(kPopupWidth, kPopupHeight);
    // A snapshot: the extra cell shows the colour the button had on opening, whatever happens to
    // the button while the pop-up is up.
    owner_color_ = owner->Color();
    highlighted_ = PaletteCellOf(owner_color_);
    extra_shown_ = highlighted_ == kExtraCell;
    more_ = new TWin95Button(owner->ButtonCaption(), this);
    more_->setObjectName("MoreButton");
    more_->setGeometry(ToQRect(kMoreButtonRect));
    more_->OnClick = [this] { MoreClick(); };
}

TPopUpColorBox::~TPopUpColorBox() = default;

void TPopUpColorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    DrawBevel(p, rect(), TBevel::Raised, pal);
    const auto draw_cell = [&](int cell, int32_t color) {
        const QRect r = ToQRect(PaletteCellRect(cell));
        p.fillRect(r, ColorFromWindows(color));
        DrawBevel(p, r, TBevel::Well, pal);
    };
    for (int i = 0; i < kPaletteCount; ++i) draw_cell(i, kPaletteColors[i]);
    if (extra_shown_) draw_cell(kExtraCell, owner_color_);
    if (highlighted_ != kNoCell) {
        const QRect r = ToQRect(PaletteCellRect(highlighted_)).adjusted(2, 2, -2, -2);
        // Three nested outlines, black, white and black, stand out on dark and light cells alike;
        // the inset of 2 keeps them off the cell's bevel.
        const QColor ring[3] = {Qt::black, Qt::white, Qt::black};
        for (int i = 0; i < 3; ++i) {
            p.setPen(ring[i]);
            p.drawRect(r.adjusted(i, i, -1 - i, -1 - i));
        }
    }
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(4, 96, 74, 96);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(4, 97, 74, 97);
}

void TPopUpColorBox::Highlight(int cell) {
    // Moving into a gap or off the cells keeps the last highlight instead of clearing it.
    if (cell == kNoCell || cell == highlighted_) return;
    const int old = highlighted_;
    highlighted_ = cell;
    update(ToQRect(PaletteCellRect(old)));
    update(ToQRect(PaletteCellRect(cell)));
}

void TPopUpColorBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // extra_shown_ goes into the hit test so that an extra cell that is not drawn cannot be hit.
    under_mouse_ = PaletteCellAt(at.x(), at.y(), extra_shown_);
    Highlight(under_mouse_);
}

void TPopUpColorBox::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // A press outside a popup ends it, as losing the activation would.
    if (!rect().contains(at)) {
        if (close_on_deactivate_) close();
        return;
    }
    pressed_cell_ = PaletteCellAt(at.x(), at.y(), extra_shown_);
}

void TPopUpColorBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const int cell = PaletteCellAt(at.x(), at.y(), extra_shown_);
    const int pressed = pressed_cell_;
    pressed_cell_ = kNoCell;
    // A pick needs press and release on the same cell, so dragging from one cell to another
    // chooses nothing.
    if (cell != kNoCell && cell == pressed) Pick(cell);
}

void TPopUpColorBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TPopUpColorBox::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && close_on_deactivate_) close();
    QWidget::changeEvent(e);
}

void TPopUpColorBox::Pick(int cell) {
    // SetColor runs the owner's OnColorChange, which may destroy the button and with it this child
    // pop-up; close() must then not be called.
    QPointer<TPopUpColorBox> self(this);
    if (owner_) owner_->SetColor(PaletteCellColor(cell, owner_color_));
    if (self) close();
}

void TPopUpColorBox::MoreClick() {
    QPointer<TPopUpColorBox> self(this);
    // Hiding and the dialog both take the activation away; with the flag still on, changeEvent
    // could close and free the pop-up while this function is running.
    close_on_deactivate_ = false;
    hide();
    if (owner_) {
        int32_t color = owner_->Color();
        // The dialog hangs on the owner's window, not on the hidden pop-up. The owner is tested
        // again after it because the button can disappear while the dialog is up.
        if (owner_->RunColorDialog(owner_->window(), color) && owner_) owner_->SetColor(color);
    }
    if (!self) return;
    close_on_deactivate_ = true;
    // The pop-up is already hidden; this close is what frees it, through WA_DeleteOnClose.
    close();
}
