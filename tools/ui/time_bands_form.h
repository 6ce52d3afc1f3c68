// time_bands_form.h — "Time Bands": edits the table of markets
// (sets/timeband.txt) and hands the chosen row's group of four bar counts,
// with the dates of the keyboard marker's bar and of the primary pivot
// before it, to a time-study pane, which draws the band. Made once at
// start-up; the chart window's pane popup binds it to a pane and shows it,
// and while shown it follows the chart's keyboard marker.
#pragma once
#include "core/bar.h"
#include "shell/base/leave_steps.h"
#include "tools/string_table.h"
#include "tools/time_band_table.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QTableView;
class QToolButton;
class TChartChildWindow;
class TQVRollBar;
class TQvTimeStudyBox;
class TStringTableModel;

class TTradeBnd : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1430;

    explicit TTradeBnd(QWidget* owner);
    ~TTradeBnd() override;

    // Binding, in this order, before the window is shown.
    void SetStudyPane(TQvTimeStudyBox* pane);
    void SetChartWindow(TChartChildWindow* window);
    // The marker's bar: the band is measured from the primary pivot before it.
    void SetBar(int index);

    TStringTable& Table() { return table_; }
    TStringTableModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    QToolButton* GroupButton(TTimeBandGroup group) const;
    TQVRollBar* RollBar() const { return roll_bar_; }
    // The first column of the group down; 0 with none.
    int GroupColumn() const;
    bool Changed() const { return changed_; }
    bool IsHigh() const { return is_high_; }
    int CurrentRow() const;

    // The buttons.
    void NewRow();
    void DeleteRow();
    void Save();
    void CloseApplying();
    void CancelBand();
    // Hands the current row's group to the pane.
    void ApplyBand();
    // Esc and the close box: asks first when cells were edited.
    void reject() override;
    // A way out closing `window` while this works on its chart: asks as the
    // window's own close asks (edited cells: close without saving?), false
    // to keep both; the window's closing is added to `steps`. True, asking
    // nothing, for another chart's window.
    bool AskBeforeChartCloses(const TChartChildWindow& window, TLeaveSteps& steps);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoadTable();
    void StopFollowingMarker();

    TStringTable table_ = NewTimeBandTable();
    TQVRollBar* roll_bar_ = nullptr;
    TStringTableModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QButtonGroup* groups_ = nullptr;
    QPointer<TQvTimeStudyBox> pane_;
    QPointer<TChartChildWindow> window_;
    int bar_index_ = 0;
    TBar bar_{};
    double pivot_date_ = 0;
    bool is_high_ = true;
    int listener_ = -1;
    QPointer<TChartChildWindow> listened_;
    bool changed_ = false;
    // The file was there but could not be read: saving asks before replacing it.
    bool unread_file_ = false;
    bool sort_ascending_ = true;
};

// The window made at start-up and the chart window's "Time Bands" filled with it.
void InstallTimeBandsWindow();
// The window made at start-up (none before).
TTradeBnd* TimeBandsWindow();
