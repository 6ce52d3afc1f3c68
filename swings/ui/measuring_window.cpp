// measuring_window.cpp — see measuring_window.h.
#include "swings/ui/measuring_window.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "shell/base/program_host.h"
#include "shell/base/shell_host.h"

#include <QHideEvent>
#include <QShowEvent>

// Ties a tool window's time on screen to the active chart. Showing it finds the pane, takes the
// charts lock, sets the mouse mode and only then calls Prepare, which can therefore rely on
// Chart(). Closing hides the window without deleting it, and the hide event undoes those steps.
TMeasuringWindow::TMeasuringWindow(uint8_t mouse_mode, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Tool), mouse_mode_(mouse_mode) {
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Measuring a chart that closed measures nothing: the window goes with it.
    lock_.EndWithChart([this] { close(); });
}

TChart* TMeasuringWindow::Chart() const { return box_ ? box_->GetChart() : nullptr; }

void TMeasuringWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    IShellHost* host = ProgramHost();
    box_ = host ? host->ActiveChartBox() : nullptr;
    lock_.Take(host);
    if (!box_) return;
    box_->GetState().SetToolMode(mouse_mode_);
    Prepare(*box_);
}

void TMeasuringWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;  // minimized with its owner: still measuring
    // The mode is reset only if it is still this window's, so a tool chosen since then keeps its
    // own.
    if (box_ && box_->GetState().ToolMode() == mouse_mode_) box_->GetState().SetToolMode(kMouseNormal);
    box_ = nullptr;
    lock_.Release();
}
