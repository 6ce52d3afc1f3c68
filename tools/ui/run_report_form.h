// run_report_form.h — the time projection report window: the setup page
// (projection range, the ratio and count sets of the report type), and the
// page with the target table, the histogram and the score chart, rebuilt
// whenever the keyboard marker moves while that page shows or a histogram
// of it is shown under the chart. One window lives for the whole run; the
// report manager sets its type and the pane for its histogram and shows it.
//
// The window holds rows and histogram as numbers (TReportEngine); its grids
// only show them, with dates written in the short date format with
// four-digit years handed to the row texts.
#pragma once
#include "shell/base/charts_lock.h"
#include "shell/base/pending_forms.h"
#include "tools/histogram_store.h"
#include "tools/report_engine.h"
#include "tools/ui/report_host.h"
#include "tools/ui/table_printer.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCandlestickSeries;
class QCandlestickSet;
class QChart;
class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class TQvChartBox;
class TQvTimeStudyBox;
class TRollBar;
class TStringTableModel;
class IReportHistogramAnalysis;

// The custom time projection builder window ("Cust Time Proj."), which the
// setup page's "Click to build a Custom Time Report..." shows; filled by the
// builder, until then it logs that it is not built yet.
TPendingCall<void()>& CustomTimeBuilderWindow();

class TfrmRunReport : public QWidget {
    Q_OBJECT
public:
    TfrmRunReport(IReportHost& host, QWidget* parent = nullptr);
    ~TfrmRunReport() override;

    // Set by the report manager before it shows the window.
    void SetReportType(int type) { type_ = type; }
    int ReportType() const { return type_; }
    // The time-study pane that receives the histogram; none: a new pane. The
    // pane itself is kept, not its place, so removing another pane cannot
    // send the histogram elsewhere; once it closes a new pane is made.
    void SetPane(TQvTimeStudyBox* pane);
    TQvTimeStudyBox* Pane() const;

    // Builds table, histogram and chart; false when no target lies in the
    // range (then "No hits within projection range." is shown) or the sets
    // could not be read (the reason is shown).
    bool BuildReport();
    void UpdateProjectionRange();
    void MarkerMoved(int bar);
    // The custom time projection builder's values (kind codes 6 to 9); the
    // kind's last-used set file goes with them.
    void AddCustomTimeValues(int first_bar, int second_bar, int kind_code, int origin_bar);
    void ClearCustomTimeValues() { request_.Custom.clear(); }
    // Rolled up, only the window's caption shows (while the custom time
    // builder is open); rolled down, it takes its height back.
    void SetRolledUp(bool up);
    bool IsRolledUp() const;
    TRollBar* RollBar() const { return roll_bar_; }
    IReportHost& Host() const { return host_; }
    // The one-page summary (header, sets, the histogram and table rows from
    // their first visible rows, the score chart) and the whole target table,
    // printed as the window shows them now; false when the printer could not
    // be started. The buttons ask for the printer first.
    bool PrintSummary(QPrinter& printer);
    bool PrintLongTable(QPrinter& printer);
    // The long table's title, columns and widths as it prints them.
    TTablePrintOptions LongTableOptions() const;
    QPushButton* PrintSummaryButton() const { return print_summary_; }
    QPushButton* PrintLongButton() const { return print_long_; }
    // The histogram analysis shown under the chart goes: forget it.
    void ForgetHistogram(const IReportHistogramAnalysis* analysis);
    // The pane showing the saved histogram `number` is about to close: when
    // it is the report's, the report no longer updates it.
    void HistogramGoes(int number);
    const IReportHistogramAnalysis* ShownHistogram() const { return shown_histogram_; }
    // Asks the name and saves the histogram; the new number (-1 when
    // cancelled or it failed) and the name.
    std::pair<int, std::string> AskNameAndSaveHistogram();
    // Kind flags of the custom time projection (TCR 3..11, TD and CD 3..14).
    TReportRequest& Request() { return request_; }
    bool IsUnsaved() const { return unsaved_; }
    // What "Close" asks before the report goes, closing nothing: an unsaved
    // histogram offered for saving. True when it may go (nothing to ask, or
    // No); false when it stays (Cancel, or Yes: saved under a name, the
    // report kept as its own Close keeps it).
    bool AskToClose();
    // Closes the report after AskToClose said it may go, asking nothing again.
    void CloseAnswered();
    // The chart window the report was shown on; none once it is gone.
    QWidget* ChartWindow() const { return chart_window_.data(); }
    const TReportEngine& Engine() const { return engine_; }

    // ---- controls (tests drive them as the user does) ----
    QTabWidget* Pages() const { return pages_; }
    QSpinBox* StartBox() const { return start_; }
    QSpinBox* LengthBox() const { return length_; }
    QSpinBox* ThresholdBox() const { return threshold_; }
    QLabel* BeginLabel() const { return begin_label_; }
    QLabel* EndLabel() const { return end_label_; }
    QTableView* ReportTable() const { return table_view_; }
    QTableView* HistogramGrid() const { return hist_view_; }
    QChartView* ScoreChart() const { return chart_view_; }
    QComboBox* SetCombo(TSetKind kind) const { return sets_[static_cast<int>(kind)].combo; }
    QPushButton* EditButton(TSetKind kind) const { return sets_[static_cast<int>(kind)].edit; }
    QComboBox* GroupCombo() const { return group_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* SaveShowButton() const { return save_show_; }
    QPushButton* CloseButton() const { return close_; }
    const TStringTable& TableCells() const { return table_; }
    const TStringTable& HistogramCells() const { return hist_; }
    // The bars of the score chart: a candle per histogram date, red for the
    // top scores, black for the others.
    QCandlestickSeries* RedBars() const { return red_; }
    QCandlestickSeries* BlackBars() const { return black_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TSetControl {
        QComboBox* combo = nullptr;
        QPushButton* edit = nullptr;
    };
    void BuildSetupPage(QWidget* page);
    void BuildTablePage(QWidget* page);
    void FillSetCombos();
    void SetChosen(TSetKind kind);
    void EditSet(TSetKind kind);
    void ApplyGroup(const std::string& group);
    void PageChanged(int index);
    void ShowResultControls(bool on);
    void FillTable();
    void FillHistogram();
    void FillScoreChart();
    void FitDateLabels();
    void SortTable(int col);
    void SortHistogram(int col);
    void ScoreBarClicked(int index);
    void SaveClick();
    void SaveAndShowClick();
    std::vector<THistogramScore> Scores() const;
    TQvChartBox* ActiveBox() const;
    TReportDateFormats Formats() const;
    void RemoveListener();
    void ChartGone();

    IReportHost& host_;
    int type_ = kReportDTP;
    QPointer<TQvTimeStudyBox> pane_;
    int listener_ = -1;
    QPointer<TQvChartBox> listened_;
    QPointer<QWidget> chart_window_;
    int marker_bar_ = 0;
    TReportChart chart_;
    TReportEngine engine_;
    TReportRequest request_;
    std::vector<TReportRow> rows_;        // as the table shows them
    std::vector<THistogramRow> hist_rows_;
    IReportHistogramAnalysis* shown_histogram_ = nullptr;
    bool unsaved_ = false;
    bool answered_ = false;   // a way out asked already: the close asks nothing again
    // Held from the report's showing to its close; let go also with the window.
    TChartsLock lock_;
    std::array<bool, 5> table_ascending_{true, true, true, true, true};
    std::array<bool, 3> hist_ascending_{true, true, true};

    TStringTable table_;
    TStringTable hist_;
    TStringTableModel* table_model_ = nullptr;
    TStringTableModel* hist_model_ = nullptr;

    TRollBar* roll_bar_ = nullptr;
    QWidget* body_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QLabel* swing_file_ = nullptr;
    QLabel* marker_date_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* length_ = nullptr;
    QLabel* begin_label_ = nullptr;
    QLabel* end_label_ = nullptr;
    std::array<TSetControl, kSetKindCount> sets_{};
    QComboBox* group_ = nullptr;
    QPushButton* default_sets_ = nullptr;
    QGroupBox* step3_ = nullptr;
    QLabel* chart_name_ = nullptr;
    QLabel* table_swing_file_ = nullptr;
    QLabel* project_from_ = nullptr;
    QLabel* range_label_ = nullptr;
    QSpinBox* threshold_ = nullptr;
    QTableView* table_view_ = nullptr;
    QTableView* hist_view_ = nullptr;
    QChart* score_chart_ = nullptr;
    QChartView* chart_view_ = nullptr;
    QCandlestickSeries* red_ = nullptr;
    QCandlestickSeries* black_ = nullptr;
    QHash<QCandlestickSet*, int> bar_index_;   // a bar's row among the histogram's dates
    QPushButton* print_summary_ = nullptr;
    QPushButton* print_long_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* save_show_ = nullptr;
    QPushButton* close_ = nullptr;
};

// The window made at start-up; none before.
TfrmRunReport* RunReportWindow();
