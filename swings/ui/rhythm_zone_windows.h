// rhythm_zone_windows.h — "Price Rhythm Zones" and "Time Rhythm Zones":
// small tool windows over a chart window that steer one rhythm-zone report
// each (which swings, the project-from pivot, the high-low discard and, for
// prices, the method of each list). Every change replaces the report and
// repaints its pane. While shown, a window follows the chart's keyboard
// marker: moving it onto a later primary pivot projects from there, and the
// user is confined to that chart. Each chart window makes its windows once
// and keeps them as its children.
#pragma once
#include "shell/base/charts_lock.h"
#include "swings/pivot_info.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>

class QLabel;
class QRadioButton;
class QSpinBox;
class QPushButton;
class TChartChildWindow;
class TQvChartBox;
class TQvPriceStudyBox;
class TQvTimeStudyBox;
class TSwingsManager;

// Raised when a window cannot be bound to a chart window; the text is the user's.
class ECreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What both windows share: the swings group, the two pivot labels, the
// discard field, the roll bar and the marker listener.
class TRhythmZoneWindow : public QWidget {
    Q_OBJECT
public:
    TRhythmZoneWindow(QWidget* parent, const QString& caption, const QString& project_label);
    ~TRhythmZoneWindow() override;

    TChartChildWindow* ChartWindow = nullptr;
    TQvChartBox* ChartBox = nullptr;
    int FirstIndex = 0;
    int ProjectFromIndex = 0;
    std::unique_ptr<TPivotInfoList> PivotList;
    int ListenerId = -1;

    // Rebuilds the report from the controls.
    virtual void ReadChoicesAndRedraw() = 0;
    // The primary pivot at the marker's bar becomes the project-from pivot
    // when it lies after the first pivot; other bars are ignored.
    void MarkerMoved(int bar);
    // After new bars the swings are computed again: a shown window rebuilds
    // its report from the pivots it names (see FindNamedPivots).
    void BarsUpdated();

protected:
    // Binds the window: the first pivot from the first visible reference
    // pivot, the project-from pivot at the marker. Raises ECreateError.
    void Bind(TChartChildWindow& window);
    // 5 bear, 6 bull, else 4.
    int Selection() const;
    // Finds the named pivots first (FindNamedPivots).
    void BuildPivotList();
    TSwingsManager* Manager() const;
    int Discard() const;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Called on show before the first redraw.
    virtual void Showing() {}
    void AddButton(QPushButton* button);
    void ChoiceChanged();
    // Ok: the report from the controls, the window hidden; a refused discard keeps it up.
    void TakeChoicesAndHide();

    QWidget* roll_bar_ = nullptr;
    QRadioButton* opt_all_ = nullptr;
    QRadioButton* opt_bull_ = nullptr;
    QRadioButton* opt_bear_ = nullptr;
    QLabel* start_date_ = nullptr;
    QLabel* project_from_date_ = nullptr;
    QSpinBox* discard_ = nullptr;
    QWidget* extra_ = nullptr;     // the window's own controls
    QWidget* buttons_ = nullptr;
    bool redrawing_blocked_ = false;

private:
    // A pivot as the window names it: by its date and kind, never by its
    // place in the swing list, which swings computed again may change.
    struct TNamedPivot {
        double date = 0;
        char type = 'N';
    };
    TNamedPivot first_named_, project_from_named_;
    TNamedPivot NamePivot(int index) const;
    // FirstIndex and ProjectFromIndex again from the named pivots, and both
    // labels. A pivot that is gone (its swing now ends elsewhere) gives way
    // to the nearest pivot of its kind, which the window then names: the
    // labels always name the pivots the report is built from.
    void FindNamedPivots();
    void ShowPivotDates();
    QPointer<TQvChartBox> box_alive_;
    // Held while the window shows. The window is its chart window's child
    // and goes with it, without hiding first: the lock goes with it then.
    TChartsLock lock_;
};

class TfrmPriceRhythmZones : public TRhythmZoneWindow {
    Q_OBJECT
public:
    explicit TfrmPriceRhythmZones(QWidget* parent);
    void SetChartWindow(TChartChildWindow& window);
    void ReadChoicesAndRedraw() override;
    bool PaneWasVisible = false;

private:
    void Showing() override;
    TQvPriceStudyBox* Column() const;
    QRadioButton* alt_range_ = nullptr;
    QRadioButton* alt_pct_ = nullptr;
    QRadioButton* ret_pct_ = nullptr;
    QRadioButton* ret_range_ = nullptr;
};

class TfrmTimeRhythmZones : public TRhythmZoneWindow {
    Q_OBJECT
public:
    explicit TfrmTimeRhythmZones(QWidget* parent);
    void SetChartWindow(TChartChildWindow& window, TQvTimeStudyBox& pane);
    void ReadChoicesAndRedraw() override;
    TQvTimeStudyBox* Pane = nullptr;

private:
    void ShowDetails();
};

// Fills the chart window's rhythm-zone slots (the two windows, hiding them,
// the price detail of the PRZ column).
void InstallRhythmZoneWindows();
