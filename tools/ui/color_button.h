// color_button.h — the colour choice of the option dialogs. TWin95ColorButton
// shows its colour as a swatch; a click drops down TPopUpColorBox, a palette
// of twenty colours with a cell for a colour outside it and a TWin95Button
// ("&More...") that opens the colour dialog, unfolded (the default) or
// folded to its basic and custom colours. The three work as one unit:
// the pop-up lives from the click until a pick, Esc, losing the activation or
// the end of the colour dialog, and frees itself.
// Colours are the windowing system's 0x00BBGGRR integers, as stored.
#pragma once
#include <QColorDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TPopUpColorBox;

// The press-and-release behaviour both buttons share: the left button going
// down takes the focus and shows the button pressed, moving off shows it
// released and back pressed again, and a release on it clicks; Space presses
// and its release clicks; Enter clicks.
class TWin95PushControl : public QWidget {
    Q_OBJECT

public:
    explicit TWin95PushControl(QWidget* parent);
    bool IsPressed() const { return pressed_; }

protected:
    virtual void Click() = 0;
    // The face, its frame and the focus rectangle `focus_inset` pixels in;
    // the offset (0 or 1) by which what lies on the face is shifted.
    int PaintFace(QPainter& painter, int focus_inset);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void SetPressed(bool on);
    bool pressed_ = false;
    bool mouse_down_ = false;
};

class TWin95ColorButton : public TWin95PushControl {
    Q_OBJECT

public:
    explicit TWin95ColorButton(QWidget* parent = nullptr);
    ~TWin95ColorButton() override;

    int32_t Color() const { return color_; }
    // A different colour is stored, announced with OnColorChange and shown;
    // the same colour does nothing.
    void SetColor(int32_t color);

    // Custom colours of the colour dialog, as "ColorA=BBGGRR" (hexadecimal)
    // lines, A to P; the button keeps its own copy.
    const std::vector<std::string>& ColorDlgCustomColors() const { return custom_colors_; }
    void SetColorDlgCustomColors(const std::vector<std::string>& colors) { custom_colors_ = colors; }
    QColorDialog::ColorDialogOptions ColorDlgOptions() const { return dialog_options_; }
    void SetColorDlgOptions(QColorDialog::ColorDialogOptions options) { dialog_options_ = options; }
    // Whether the colour dialog opens with its colour picker unfolded; folded,
    // it offers the basic and custom colours, and "Define Custom Colors >>"
    // unfolds the picker.
    bool ColorDlgFullOpen() const { return full_open_; }
    void SetColorDlgFullOpen(bool on) { full_open_ = on; }
    const QString& ButtonCaption() const { return button_caption_; }
    void SetButtonCaption(const QString& caption) { button_caption_ = caption; }

    // The pop-up while it is open.
    TPopUpColorBox* PopUp() const { return popup_; }

    std::function<void(TWin95ColorButton* sender)> OnClick;
    std::function<void(TWin95ColorButton* sender)> OnColorChange;

    // Runs the colour dialog over `parent` starting at `color` with the
    // button's options and custom colours; true and `color` the chosen one
    // when the user confirms.
    bool RunColorDialog(QWidget* parent, int32_t& color);

protected:
    void Click() override;
    void paintEvent(QPaintEvent* e) override;

private:
    int32_t color_ = 16777215;
    std::vector<std::string> custom_colors_;
    QColorDialog::ColorDialogOptions dialog_options_{};
    bool full_open_ = true;
    QString button_caption_ = "&More...";
    QPointer<TPopUpColorBox> popup_;
};

// The pop-up's "More" button: drawn like the colour button with its caption
// centred on one line; its accelerator letter clicks it too.
class TWin95Button : public TWin95PushControl {
    Q_OBJECT

public:
    explicit TWin95Button(const QString& caption, QWidget* parent = nullptr);
    const QString& Caption() const { return caption_; }
    std::function<void()> OnClick;

protected:
    void Click() override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString caption_;
    QChar accelerator_;
};

class TPopUpColorBox : public QWidget {
    Q_OBJECT

public:
    // Opens below (or above) `owner`, showing and highlighting its colour;
    // an earlier pop-up of any button closes first.
    static TPopUpColorBox* Open(TWin95ColorButton* owner);
    ~TPopUpColorBox() override;

    // The one pop-up open now, if any.
    static TPopUpColorBox* Current();

    int Highlighted() const { return highlighted_; }
    bool ExtraShown() const { return extra_shown_; }
    TWin95Button* MoreButton() const { return more_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    explicit TPopUpColorBox(TWin95ColorButton* owner);
    void Highlight(int cell);
    void Pick(int cell);
    void MoreClick();

    QPointer<TWin95ColorButton> owner_;
    int32_t owner_color_ = 0;
    bool extra_shown_ = false;
    int highlighted_ = 0;
    int under_mouse_ = -1;
    int pressed_cell_ = -1;
    bool close_on_deactivate_ = true;
    TWin95Button* more_ = nullptr;
};
