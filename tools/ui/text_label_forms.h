// text_label_forms.h — the windows that prepare the text tools: "Bar
// Date-Price Label Options" (what a bar label shows, and labelling every
// primary pivot at once through "Auto") and "Add Text" (the text and font the
// add-text tool places; a window that stays on top for the whole run).
#pragma once
#include "tools/label_tools.h"
#include "shell/base/charts_lock.h"

#include <QDialog>
#include <QFont>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TQvChartBox;

class TfrmBarLabel : public QDialog {
    Q_OBJECT
public:
    // The options read into the boxes; "Number of CDs" only on a daily
    // chart, "Auto" only with primary swings (`box` may be none).
    explicit TfrmBarLabel(TQvChartBox* box, QWidget* parent = nullptr);
    // Closed with OK through "Auto", and the pivot boxes then.
    bool ClosedByAuto() const { return auto_; }
    bool LabelLows() const { return lows_state_; }
    bool LabelHighs() const { return highs_state_; }

private:
    void SaveOptions();
    std::array<QCheckBox*, 9> boxes_{};
    QCheckBox* lows_ = nullptr;
    QCheckBox* highs_ = nullptr;
    QPushButton* auto_button_ = nullptr;
    bool auto_ = false;
    bool lows_state_ = false;
    bool highs_state_ = false;
};

// The right click on the date-label button: the window, then the bar-label
// tool on OK, the pane's pivots labelled on "Auto", else no tool.
void RunBarLabelOptions(TQvChartBox* box, QWidget* owner);

class TfrmAddText : public QWidget, public IAddTextMemo {
    Q_OBJECT
public:
    explicit TfrmAddText(QWidget* parent = nullptr);
    // The memo and its font for a text being edited.
    void SetText(const std::string& text, const QFont& font);
    // The colour the text is placed in (the font dialog offers none).
    // The memo shows its text in it.
    void SetFontColor(const QColor& color);
    // "Continue": with an empty memo only the default mouse mode returns;
    // otherwise the add-text tool on the active pane. `done` (may be empty)
    // is told whether the tool placed the text or went without.
    void ContinueClick();
    void SetDone(std::function<void(bool placed)> done) { done_ = std::move(done); }

    // IAddTextMemo
    std::vector<std::string> Lines() const override;
    TTextFont Font() const override;
    int32_t LineWidth(const std::string& line) const override;
    int32_t PixelsPerInch() const override;

    QPlainTextEdit* Memo() const { return memo_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FontClick();
    QPlainTextEdit* memo_ = nullptr;
    QColor font_color_{Qt::black};
    std::function<void(bool placed)> done_;
    // The armed tool's own window: its tool stays while the lock holds.
    TChartsLock lock_{TChartsLock::kKeepTool};
};

// The font dialog's choice kept within the sizes the text objects offer.
QFont ClampAddTextFont(QFont font);
