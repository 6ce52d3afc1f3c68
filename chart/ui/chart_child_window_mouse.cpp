// chart_child_window_mouse.cpp — the chart pane's mouse routed by the chart's
// mouse mode, drag-scrolling, the zoom tool, the cross-hair and the price and
// time axes' stretching. The chart pane has no handlers of its own: the
// window filters its events.
#include "chart/ui/chart_child_window.h"

#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/hot_bar.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/zoom_tool.h"
#include "core/chart.h"
#include "shell/base/pending_forms.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>
#include <cstdlib>

// Turns mouse events on the chart pane and its axes into zooming, the cross-hair, line tools,
// pivot editing and scrolling. eventFilter hands each watched widget's events to the method for
// that area, and on the pane presses and moves branch on a mode kept in the chart box's state. The
// members zoom_tool_, cross_hair_ and chart_popup_ must change in step with that mode, which is
// the work of StartZoom, EndZoom, CancelZoom and ToggleCrossHairMode. A double click starts a drag
// that takes over the moves, whatever the mode, until a button is released.
uint8_t TChartChildWindow::MouseMode() const { return chart_box_->GetState().ToolMode(); }
void TChartChildWindow::SetMouseMode(uint8_t mode) { chart_box_->GetState().SetToolMode(mode); }

// While this is true, new bars do not scroll the view (AfterBarAppended, UpdateFromFile), so the
// chart stays still under a tool. Only the active chart can be busy; without a host this chart
// counts as active.
bool TChartChildWindow::UserBusy() const {
    IShellHost* host = Host();
    const bool active = !host || host->ActiveChartBox() == chart_box_;
    return active && (cross_hair_ || MouseMode() == kMouseLineTool || zoom_tool_ != nullptr);
}

// Returning false lets the widget handle the event as well, which the pane and both axes need;
// true ends it here, as for a click on the side columns or the notes label.
bool TChartChildWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == client_ && e->type() == QEvent::Resize) {
        ArrangePanes();
        return false;
    }
    const QEvent::Type t = e->type();
    // The mouse moved on with a line tool running: its price leaves the open panel.
    if (watched == chart_box_ && t == QEvent::Leave && MouseMode() == kMouseLineTool) ShowHotBarInfo();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                       t == QEvent::MouseMove || t == QEvent::MouseButtonDblClick;
    if (!mouse) return TQVMDIBaseForm::eventFilter(watched, e);
    auto* me = static_cast<QMouseEvent*>(e);
    if (watched == chart_box_) {
        switch (t) {
            case QEvent::MouseButtonPress: ChartMouseDown(me); break;
            case QEvent::MouseButtonRelease: ChartMouseUp(me); break;
            // Qt sends press, release, double click, release, so the drag runs while the button of
            // the second click is held down.
            case QEvent::MouseButtonDblClick: StartDrag(me); break;
            default: ChartMouseMove(me); break;
        }
        return false;
    }
    if (watched == price_box_) {
        PriceAxisMouse(t, me);
        return false;
    }
    if (watched == time_box_) {
        TimeAxisMouse(t, me);
        return false;
    }
    if (watched == prz_column_ && t == QEvent::MouseButtonPress &&
        (me->button() == Qt::LeftButton || me->button() == Qt::MiddleButton)) {
        // A press on a column whose analysis has no details opens nothing, yet is still consumed.
        const TPriceStudyAnalysis* analysis = prz_column_->Analysis();
        if (!analysis || analysis->HasDetails()) ShowPRZDetail();
        return true;
    }
    if (watched == cpp_column_ && t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        // The grid form is asked for only when the column has an analysis; the hook may be unset,
        // so it is tested before the call.
        QWidget* grid = cpp_column_->Analysis() ? CPPGridForm() : nullptr;
        if (grid && CppGridHooks().highlight_bin)
            CppGridHooks().highlight_bin(*grid, cpp_column_->YToPrice(me->position().toPoint().y()));
        return true;
    }
    if (watched == notes_label_ && t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
        PendingForms().EditNotes(*this);
        return true;
    }
    return TQVMDIBaseForm::eventFilter(watched, e);
}

// Handles a press in three stages: track the hot bar, settle which mode is in force, then act by
// that mode. The local copy of the mode decides the branch, so a mode set inside a branch first
// counts for the next event.
void TChartChildWindow::ChartMouseDown(QMouseEvent* e) {
    const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
    const Qt::MouseButton button = e->button();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (GetChart() && GetChart()->LastBarIndex() >= 1) chart_box_->HotBar().Track(x, y, chart_box_->IsHotPivotsOn());
    // Done before any popup opens below, so a right click on a background window's chart brings
    // that window forward first.
    if (button == Qt::RightButton && mdiArea() && mdiArea()->activeSubWindow() != this)
        mdiArea()->setActiveSubWindow(this);
    auto& services = ChartMouseServices();
    uint8_t mode = MouseMode();
    // The state can be replaced as a whole by a workspace or a template, so it may say zoom while
    // no tool exists. Falling back to normal keeps the zoom branch from using a null tool.
    if (mode == kMouseZoom && !zoom_tool_) {
        mode = kMouseNormal;
        SetMouseMode(mode);
    }
    const bool left = button == Qt::LeftButton;
    const bool middle = button == Qt::MiddleButton;
    const bool right = button == Qt::RightButton;
    auto bar_at = [&] { return chart_box_->View().XToBar(x, y, ' '); };
    // A right click that ends a tool, the zoom, the cross-hair or swing
    // editing does only that: the chart's menu, back by then, stays shut.
    if (right && mode != kMouseNormal) suppress_chart_popup_ = true;
    switch (mode) {
        case kMouseNormal:
            // Lets go of the previously hit object before OpenHitPopup looks for one under this
            // click.
            ReleaseHitObject();
            // A right click on a drawn object, matrix-cycle point or wave
            // band opens that one's popup instead of the chart's.
            suppress_chart_popup_ = right && OpenHitPopup(x, y, chart_box_->mapToGlobal(QPoint(x, y)));
            // Shift with a click of these buttons turns the cross-hair on, unless the same right
            // click has just opened an object's popup.
            if (shift && !suppress_chart_popup_ && (left || middle || right)) ToggleCrossHairMode();
            break;
        case kMouseZoom:
            if (left) {
                // The tool reports when its area is complete; earlier clicks leave the zoom mode
                // running.
                if (zoom_tool_->MouseDown(x, y) == TZoomTool::kFinished) EndZoom();
            } else if (right) {
                CancelZoom();
            }
            break;
        case kMouseLineTool:
            if (left && services.line_tool_click) {
                const bool finished = services.line_tool_click(*chart_box_, x, y);
                if (finished) {
                    // A finished cut-off tool hands its bar over before it goes.
                    const int cutoff = services.line_tool_cutoff_bar ? services.line_tool_cutoff_bar() : 0;
                    // Zero means the tool has no bar to cut at. The bar was read before
                    // cancel_tool, after which the tool can no longer be asked.
                    if (cutoff > 0) TrainingCut(cutoff);
                    if (services.cancel_tool) services.cancel_tool();
                    SetMouseMode(kMouseNormal);
                }
            } else if (right) {
                if (services.cancel_tool) services.cancel_tool();
                SetMouseMode(kMouseNormal);
            }
            break;
        case kMouseCrossHair:
            // The cross-hair's own menu opens on the left or middle button, because the right one
            // is taken for leaving the mode.
            if (left || middle) cross_hair_menu_->popup(chart_box_->mapToGlobal(QPoint(x, y)));
            else if (right) {
                ToggleCrossHairMode();
                if (services.cancel_tool) services.cancel_tool();
            }
            break;
        case kMousePickCompare:
        case kMousePickBetween:
        case kMousePickDates:
        case kMousePickSwing:
            // Any button picks the bar, the right one too. The mode goes along so that the
            // receiver knows which pick was running; this code does not leave the mode itself.
            if (services.bar_picked) services.bar_picked(mode, bar_at());
            break;
        case kMouseSwingEdit:
            if (left || middle) {
                if (services.toggle_pivot) services.toggle_pivot(*chart_box_, bar_at(), chart_box_->View().YToPrice(y));
            } else if (right) {
                SetMouseMode(kMouseNormal);
                // The chart's menu is back at once, but suppress_chart_popup_ was set above for
                // this same click, so leaving swing editing does not open it.
                chart_popup_ = pic_menu_;
                chart_box_->unsetCursor();
            }
            break;
        default: break;
    }
}

void TChartChildWindow::ChartMouseUp(QMouseEvent* e) {
    // The release of any button ends a drag, not only of the one that began it.
    if (dragging_) {
        dragging_ = false;
        chart_box_->unsetCursor();
    }
    // Posted instead of done here, so the popup is restored only after this release has been fully
    // delivered.
    if (e->button() == Qt::RightButton) QCoreApplication::postEvent(this, new QEvent(kRestorePopupEvent));
}

void TChartChildWindow::StartDrag(QMouseEvent* e) {
    // A drag would swallow the moves that ChartMouseMove passes on to the line tool.
    if (MouseMode() == kMouseLineTool) return;
    dragging_ = true;
    chart_box_->setCursor(Qt::ClosedHandCursor);
    drag_x_ = e->position().toPoint().x();
    drag_y_ = e->position().toPoint().y();
    // 0 means the direction is still open; the first move makes it 1 for sideways or 2 for up and
    // down, and it then holds until the drag ends.
    drag_mode_ = 0;
    // The range at the start is kept because sideways scrolling is counted from it on each move,
    // not from the last position, so rounding errors do not add up.
    drag_first_ = chart_box_->View().FirstVisibleBar;
    drag_last_ = chart_box_->View().LastVisibleBar;
}

void TChartChildWindow::ChartMouseMove(QMouseEvent* e) {
    TChart* chart = GetChart();
    if (!chart || chart->LastBarIndex() < 1) return;
    try {
        const int x = e->position().toPoint().x(), y = e->position().toPoint().y();
        TChartView& view = chart_box_->View();
        if (dragging_) {
            const int dx = drag_x_ - x, dy = drag_y_ - y;
            if (drag_mode_ == 0) {
                // The larger distance wins: dx 3 and dy 5 give 2, vertical. Equal distances give
                // 1, horizontal.
                drag_mode_ = std::abs(dx) < std::abs(dy) ? 2 : 1;
                chart_box_->setCursor(drag_mode_ == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
            }
            if (drag_mode_ == 1) {
                const double ppb = view.GetPixelsPerUnit();
                // Pixels become whole bars. With 8 pixels per bar, dragging 21 pixels to the left
                // gives 21 / 8 = 2.6, so n is 3 and a view of bars 100 to 200 becomes 103 to 203;
                // the same distance to the right gives 97 to 197. A width of zero or less scrolls
                // nothing.
                const int n = ppb > 0 ? static_cast<int>(std::nearbyint(dx / ppb)) : 0;
                // A step that would pass either end is dropped whole, not shortened: with
                // drag_first_ at 3, n = -3 would give bar 0, so the view keeps its last accepted
                // range.
                if (drag_first_ + n > 0 && drag_last_ + n < chart->TotalBarCount()) {
                    view.SetRange(drag_first_ + n, drag_last_ + n);
                    RepaintChart();
                }
            } else {
                view.ShiftBars(dy);
                RepaintChart();
                // Vertical shifts are relative to the previous move, unlike the sideways ones, so
                // the reference point moves along. Otherwise the same distance would be applied
                // again with each move.
                drag_y_ = y;
            }
            // During a drag the hints, the tools, the hot bar and the status panels are left as
            // they are.
            return;
        }
        auto& services = ChartMouseServices();
        switch (MouseMode()) {
            case kMouseNormal:
                if (services.hint_at) {
                    const std::string hint = services.hint_at(*chart_box_, x, y);
                    // Set on each move, so an empty hint also clears the tooltip of an object the
                    // mouse has left.
                    chart_box_->setToolTip(QString::fromStdString(hint));
                }
                break;
            case kMouseZoom:
                if (zoom_tool_) zoom_tool_->MouseMove(x, y);
                break;
            case kMouseLineTool:
                if (services.line_tool_move) services.line_tool_move(*chart_box_, x, y);
                break;
            case kMouseCrossHair:
                if (x > 0) {
                    chart_box_->MoveCrosshair(x, y);
                    time_studies_->CrossHairMove(x, y);
                }
                break;
            default: break;
        }
        // Swing editing tracks pivots even when hot pivots are switched off, since pivots are what
        // its clicks act on.
        chart_box_->HotBar().Track(x, y, MouseMode() == kMouseSwingEdit || chart_box_->IsHotPivotsOn());
        // The status panels describe the active chart only: the mouse over
        // another window leaves them alone.
        if (IShellHost* host = Host(); host && IsActiveChart()) {
            const std::string price = chart->FormatPrice(false, false, view.YToPrice(y));
            host->SetCrossHairPriceText(price);
            // Must come before ShowToolPrice, whose text replaces part of what this call shows.
            host->ShowBarInfo(chart_box_->HotBarNumber());
            // A line tool's price at the mouse, in place of the bar's open.
            if (MouseMode() == kMouseLineTool)
                host->ShowToolPrice("P " + price);
        }
    } catch (...) {
        // Tracking the mouse never disturbs the user.
    }
}

// Shows the hot bar's values again without a tool price after them, which is how the bar's open
// returns to its panel when the mouse leaves the pane.
void TChartChildWindow::ShowHotBarInfo() {
    IShellHost* host = Host();
    TChart* chart = GetChart();
    if (host && chart && chart->LastBarIndex() >= 1 && IsActiveChart()) host->ShowBarInfo(chart_box_->HotBarNumber());
}

// ---- zoom ----

void TChartChildWindow::StartZoom() {
    // A zoom already running is replaced by a fresh tool. The tool must exist before the mode says
    // zoom, as a press in zoom mode without one drops back to normal.
    zoom_tool_ = std::make_unique<TZoomTool>(chart_box_->View());
    SetMouseMode(kMouseZoom);
    // With no popup set, a right click can cancel the zoom without opening the chart's menu.
    chart_popup_ = nullptr;
    chart_box_->setCursor(Qt::CrossCursor);
}

// Sets no range itself: by the time the tool reports kFinished only the cleaning up and the
// repaint are left.
void TChartChildWindow::EndZoom() {
    zoom_tool_.reset();
    SetMouseMode(kMouseNormal);
    chart_box_->unsetCursor();
    // Needed here because a left click finishes the zoom, and ChartMouseUp posts this event for
    // the right button only.
    QCoreApplication::postEvent(this, new QEvent(kRestorePopupEvent));
    RepaintChart();
}

// Unlike EndZoom this posts no restore event: for a right click on the pane, ChartMouseUp posts it
// on release.
void TChartChildWindow::CancelZoom() {
    zoom_tool_.reset();
    SetMouseMode(kMouseNormal);
    chart_box_->unsetCursor();
    RepaintChart();
}

// ---- cross-hair ----

void TChartChildWindow::ToggleCrossHairMode() {
    // The flag and the mouse mode both record the cross-hair, UserBusy reading the one and the
    // mouse handlers the other, so each branch below sets the mode to match.
    cross_hair_ = !cross_hair_;
    if (cross_hair_) {
        SetMouseMode(kMouseCrossHair);
        chart_box_->setCursor(Qt::CrossCursor);
        time_studies_->CrossHairOn();
        chart_popup_ = nullptr;
    } else {
        chart_box_->unsetCursor();
        chart_box_->HideCrosshair();
        time_studies_->CrossHairOff();
        SetMouseMode(kMouseNormal);
        // Safe to restore directly when a right click ends the mode, as ChartMouseDown has already
        // suppressed the popup for that click.
        chart_popup_ = pic_menu_;
        RepaintChart();
        if (ChartWindowServices().UpdateSwingFilePanels) ChartWindowServices().UpdateSwingFilePanels();
    }
    if (IShellHost* host = Host()) host->UpdateMainCommands();
}

// ---- axes ----

void TChartChildWindow::PriceAxisMouse(QEvent::Type type, QMouseEvent* e) {
    const int y = e->position().toPoint().y();
    // While a zoom area is being drawn, the price axis acts as an extension of the pane. The
    // pane's width stands in for x, so on a pane 800 pixels wide the area's edge stays at 800
    // while y follows the mouse.
    if (MouseMode() == kMouseZoom && zoom_tool_ && zoom_tool_->State() == TZoomTool::kDragging) {
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            if (zoom_tool_->MouseDown(chart_box_->width(), y) == TZoomTool::kFinished) EndZoom();
        } else if (type == QEvent::MouseButtonPress && e->button() == Qt::RightButton) {
            CancelZoom();
        } else if (type == QEvent::MouseMove) {
            zoom_tool_->MouseMove(chart_box_->width(), y);
        }
        // Leaves before the stretching code, so the scale cannot change under a half-drawn zoom
        // area.
        return;
    }
    if (type == QEvent::MouseButtonPress) {
        price_drag_y_ = y;
    } else if (type == QEvent::MouseMove && (e->buttons() & Qt::LeftButton) && price_drag_y_ >= 0) {
        // Moving up makes the bars taller, one step for each move event however far it went:
        // pressed at y 200 and moved to 190 gives one step, and the next move is compared with
        // 190.
        if (y < price_drag_y_) chart_box_->View().TallerBars();
        else chart_box_->View().ShorterBarsStep();
        price_drag_y_ = y;
        RepaintChart();
    } else if (type == QEvent::MouseButtonRelease) {
        // -1 means no press is being followed, so moves do nothing until the next press.
        price_drag_y_ = -1;
    }
}

void TChartChildWindow::TimeAxisMouse(QEvent::Type type, QMouseEvent* e) {
    const int x = e->position().toPoint().x();
    if (type == QEvent::MouseButtonPress) {
        time_drag_x_ = x;
    } else if (type == QEvent::MouseMove && (e->buttons() & Qt::LeftButton) && time_drag_x_ >= 0) {
        // Pulling to the right widens the bars by showing one fewer, pulling to the left shows one
        // more. A purely vertical move has the same x and changes no count.
        if (x > time_drag_x_) chart_box_->View().ShowFewerBars(1);
        else if (x < time_drag_x_) chart_box_->View().ShowMoreBars(1);
        time_drag_x_ = x;
        RepaintChart();
    } else if (type == QEvent::MouseButtonRelease) {
        time_drag_x_ = -1;
    }
}
