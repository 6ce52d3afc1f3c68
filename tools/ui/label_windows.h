// label_windows.h — the floating label palettes: a panel of flat buttons
// whose pressed button arms the pivot-labels tool on the active chart; each
// label placed presses the next button (the first after the last). "MC
// Labels" offers the numbered sets of the matrix cycles on tabs; "Pivot
// Labels" offers wave labels and the "Hot pivots" switch. While a palette
// is shown the main window stays on the active chart.
#pragma once
#include "tools/label_tools.h"
#include "shell/base/charts_lock.h"

#include <QToolButton>
#include <QWidget>

#include <vector>

class QPushButton;
class QTabBar;
class QToolButton;

// A palette button: its caption and bold font in a colour become the label.
class TLabelPaletteButton : public QToolButton, public IPivotLabelButton {
public:
    TLabelPaletteButton(QWidget* parent, int font_size, int32_t font_color);
    std::string Caption() const override;
    TTextFont Font() const override;

private:
    int font_size_;
    int32_t font_color_;
};

class TUserLabelsBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TUserLabelsBaseForm(QWidget* parent = nullptr);

    // Presses the button after the pressed one (the first after the last)
    // and returns it; none when no button is pressed.
    TLabelPaletteButton* NextButton();
    // With a palette button (not "cmdHotPivots") down: as if it had just been pressed.
    void ReactivateTool();
    // A flat button at consecutive place `index`: width given, height 0.7 of it.
    TLabelPaletteButton* AddButton(int index, int width, const QString& caption, int font_size, int32_t font_color);
    void ClearButtons();
    const std::vector<TLabelPaletteButton*>& Buttons() const { return buttons_; }
    TLabelPaletteButton* PressedButton() const;
    // "Close": the arrow cursor, every button raised, the window closed and
    // the default mouse mode.
    void CloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Arms the pivot-labels tool with the button.
    void StartTool(TLabelPaletteButton* button);

    QWidget* ButtonPanel = nullptr;
    QWidget* extra_row_ = nullptr;  // for the windows' own buttons
    int help_context_ = 0;

private:
    void ButtonToggled(TLabelPaletteButton* button, bool down);
    std::vector<TLabelPaletteButton*> buttons_;
    bool pressing_ = false;  // a press by NextButton starts no tool
    // The armed tool's own window: its tool stays while the lock holds.
    TChartsLock lock_{TChartsLock::kKeepTool};
};

// "MC Labels": the eight numbered sets of the matrix cycles on tabs.
class TMatrixCyclesLabelForm : public TUserLabelsBaseForm {
    Q_OBJECT
public:
    explicit TMatrixCyclesLabelForm(QWidget* parent = nullptr);
    void BuildButtons();
    QTabBar* TabControl = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// "Pivot Labels": wave labels and "Hot pivots".
class TfrmPivotLabels : public TUserLabelsBaseForm {
    Q_OBJECT
public:
    explicit TfrmPivotLabels(QWidget* parent = nullptr);
    void SetHotPivotsDown(bool down);
    QToolButton* HotPivotsButton() const { return hot_pivots_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void HotPivotsClick();
    QToolButton* hot_pivots_ = nullptr;
};
