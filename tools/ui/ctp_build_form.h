// ctp_build_form.h — "Cust Time Proj.", the tool window of the custom time
// projection report. Its first group of buttons chooses the pivot spans of
// the TCR set and the pivots of the TD and CD sets the report uses, drawn
// on the chart while chosen (the chart box's preview set); its second group
// starts the custom time tools, whose kept lines go into the chart box's
// custom projection set and whose bars become custom time values of the
// report. "Done" hands the choices to the report window and builds it.
//
// One window lives for the whole run, made at start-up after the report
// window; the report window's "Click to build a Custom Time Report..."
// opens it. Both sets exist only while it is open.
#pragma once
#include "tools/ctp_builder.h"
#include "tools/custom_time_projection_builder.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QPushButton;
class QToolButton;
class TfrmRunReport;
class TLineSet;
class TQvChartBox;
class TQVRollBar;

class TfrmCTPbuild : public QWidget, public ICustomTimeProjectionBuilder {
    Q_OBJECT
public:
    TfrmCTPbuild(TfrmRunReport& report, QWidget* parent = nullptr);
    ~TfrmCTPbuild() override;

    // Readies the chart box of the active chart window and shows the window.
    void Open();
    // The preview set replaced by the lines of the pressed buttons.
    void RedrawPreview();
    TCtpChoices Choices() const;

    // ICustomTimeProjectionBuilder
    TLineSet& ProjectionSet(TChartView& view) override;
    // "Do you want to add this to the report?": Yes adds the values to the
    // report, No takes the tool's lines off the chart.
    void OfferToolResult(int first_bar, int second_bar, int kind, TLine& set, int origin_bar) override;

    // ---- controls (tests press them as the user does) ----
    QToolButton* SpanButton(int index) const { return spans_[static_cast<size_t>(index)]; }
    QToolButton* CdButton(int n) const { return cd_[static_cast<size_t>(n - 1)]; }
    QToolButton* TdButton(int n) const { return td_[static_cast<size_t>(n - 1)]; }
    // Tags 2 "Time2", 3 "Time3", 4 "CD Counts", 5 "TD Counts".
    QToolButton* ToolButton(int tag) const { return tools_[static_cast<size_t>(tag - 2)]; }
    QPushButton* AllButton() const { return all_; }
    QPushButton* NoneButton() const { return none_; }
    QPushButton* SetsButton() const { return sets_; }
    QPushButton* ClearButton() const { return clear_; }
    QPushButton* DoneButton() const { return done_; }
    QPushButton* CancelButton() const { return cancel_; }
    QToolButton* HotPivotsButton() const { return hot_; }
    TQVRollBar* RollBar() const { return roll_bar_; }
    // The chart box the window was opened on; none when closed.
    TQvChartBox* Box() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FirstGroupClicked();
    void SetFirstGroup(bool down);
    void ReleaseTools();
    void ToolClicked(int tag);
    void ClearClick();
    void DoneClick();
    void HotPivotsClick();
    // The chart box's custom projection set; none without one.
    TLineSet* CustomSet() const;
    void FreeSets();

    TfrmRunReport& report_;
    QPointer<TQvChartBox> box_;
    // For a tool that draws on a pane the window was not opened on.
    std::unique_ptr<TLineSet> stray_;
    bool open_ = false;

    TQVRollBar* roll_bar_ = nullptr;
    std::array<QToolButton*, kCtpSpanCount> spans_{};
    std::array<QToolButton*, kCtpPivotButtons> cd_{};
    std::array<QToolButton*, kCtpPivotButtons> td_{};
    std::array<QToolButton*, 4> tools_{};
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    QPushButton* sets_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
    QToolButton* hot_ = nullptr;
};

// The window made at start-up; none before.
TfrmCTPbuild* CtpBuilderWindow();
// Registers the window as a start-up form of the main window (after the
// report windows) and fills the report window's call that opens it.
void InstallCtpBuilderWindow();
