// indicator_base_form.h — the base of the option panels of the indicators
// shown in a chart window's time-study panes: it binds the panel to the
// window and the pane, and runs OK (validate, save, close), Cancel and Help.
// A panel fills in four operations: read its choices and redraw, validate,
// save its settings, attach to a window. The chart window shows it modally
// and closes the pane when it is rejected.
#pragma once
#include <QDialog>

class QHBoxLayout;
class TChartChildWindow;
class TQvTimeStudyBox;

class TTimeWindowIndicatorBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeWindowIndicatorBaseForm(QWidget* parent = nullptr);

    // Reads the controls and rebuilds the pane's analysis.
    virtual void ReadChoicesAndRedraw() = 0;
    // True in the base; a panel refuses settings the chart cannot hold.
    virtual bool Validate() { return true; }
    // Writes the panel's settings; nothing in the base.
    virtual void SaveSettings() {}
    // Keeps the window (none for a pane outside a chart window), the pane and
    // the chart's number of real bars; before the panel is shown.
    virtual void AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box);

    TChartChildWindow* Window() const { return window_; }
    TQvTimeStudyBox* Box() const { return box_; }
    int BarCount() const { return bar_count_; }
    void SetHelpContext(int context) { help_context_ = context; }

protected:
    // "OK", "Cancel" and "Help" in a row for the panel's layout.
    QHBoxLayout* ButtonRow() const { return buttons_; }

private:
    void OkClick();
    void CancelClick();

    TChartChildWindow* window_ = nullptr;
    TQvTimeStudyBox* box_ = nullptr;
    int bar_count_ = 0;
    int help_context_ = 0;
    QHBoxLayout* buttons_ = nullptr;
};
