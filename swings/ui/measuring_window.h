// measuring_window.h — the base of the small windows that measure on the
// active chart with clicked bars ("Compare Two Swings", "Time Between
// Dates", "Future and Past Dates"). They are made at start-up and live for
// the whole run. Showing one confines the user to the active chart and
// gives that chart the window's mouse mode, so the chart window hands each
// clicked bar to it; hiding it sets the mouse mode back to normal and
// releases the charts (so does the window's end, whatever ends it). The chart may close while the window shows: the
// window then measures nothing until it is shown again.
#pragma once
#include "chart/ui/chart_box.h"
#include "shell/base/charts_lock.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class TChart;

class TMeasuringWindow : public QWidget {
    Q_OBJECT
public:
    TMeasuringWindow(uint8_t mouse_mode, const QString& caption, QWidget* parent = nullptr);

    // The pane measured on, none before the window shows or once it closed.
    TQvChartBox* ChartBox() const { return box_; }
    // The pane's chart, none without one.
    TChart* Chart() const;
    uint8_t MouseMode() const { return mouse_mode_; }
    // A bar clicked on the chart in this window's mouse mode.
    virtual void ClickBar(int bar) = 0;

protected:
    // The window shows for the pane; it lays itself out and starts over.
    virtual void Prepare(TQvChartBox& box) = 0;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    uint8_t mouse_mode_;
    // Held while the window shows; let go also when the window is destroyed.
    TChartsLock lock_;
    QPointer<TQvChartBox> box_;
};
