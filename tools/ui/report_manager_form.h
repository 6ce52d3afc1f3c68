// report_manager_form.h — "Report  Manager": the entry to the projection
// reports. It picks the report type, starts a new report in the report
// window, and loads or deletes the histograms saved for the active chart.
// A saved histogram that the active chart window shows cannot be deleted.
// Closing it stores the chosen type as QV.INI [Sets] LastReport.
#pragma once
#include "shell/base/pending_forms.h"
#include "tools/histogram_store.h"
#include "tools/ui/report_host.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <vector>

class QLabel;
class QStackedWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TChartChildWindow;
class TQvTimeStudyBox;

// The Fib price window in custom price projection mode, and loading a saved
// price histogram into the active chart's price projection grid; filled by
// the custom price projection, until then they log that they are not built yet.
TPendingCall<void()>& CustomPriceProjectionWindow();
TPendingCall<void(int number)>& LoadCppHistogram();

class TfrmReportManager : public QDialog {
    Q_OBJECT
public:
    TfrmReportManager(IReportHost& host, QWidget* parent = nullptr);

    // The time-study pane that receives a new or loaded histogram; none: a
    // new pane. The pane itself is kept, not its place among the panes.
    void SetPane(TQvTimeStudyBox* pane);
    TQvTimeStudyBox* Pane() const;
    // Lists the active chart's histograms of the chosen type.
    void FilterSavedHistograms();
    // A daily chart counting bars goes to calendar days, after saying so.
    void EnsureCalendarDayMode();
    int ReportType() const { return type_; }

    QRadioButton* TypeButton(int type) const { return types_[static_cast<size_t>(type)]; }
    QTableWidget* List() const { return list_; }
    QLabel* NoneLabel() const { return none_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void TypeChosen(int type);
    void NewReportClick();
    void LoadClick();
    void DeleteClick();
    int ChartNo() const;
    const TSavedHistogram* Selected() const;
    // The rows into the list, its columns shown whole.
    void FillList(const std::vector<TSavedHistogram>& rows);
    // The list made as wide as the widest row a histogram can give.
    void WidenForTheWidestRow();

    IReportHost& host_;
    QPointer<TQvTimeStudyBox> pane_;
    int type_ = 0;
    int widest_list_ = 0;
    std::vector<TSavedHistogram> shown_;
    std::array<QRadioButton*, 4> types_{};
    QTableWidget* list_ = nullptr;
    QLabel* none_ = nullptr;
    QStackedWidget* saved_place_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Makes the report manager and the report window for the whole run (the
// manager first) and fills the "Report  Manager" slot; `owner` owns both.
void CreateReportWindows(IReportHost& host, QWidget* owner);
// Registers CreateReportWindows as a start-up form of the main window, and
// the DTP, FTB and CTP commands (each stores its type as [Sets] LastReport
// and shows the manager for pane 0).
void InstallReportWindows();
// The manager made at start-up; none before.
TfrmReportManager* ReportManagerWindow();
