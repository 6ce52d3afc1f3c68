#include "tools/ui/time_tool_buttons.h"

#include "chart/ui/chart_box.h"
#include "core/tool_options.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/line_tool_factory.h"
#include "tools/ui/date_counts_form.h"
#include "tools/ui/line_tool_slot.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace {

// The tool the flyout starts: the vertical line until an item is chosen.
int flyout_tool_index = static_cast<int>(TLineToolKind::kTimeLine);

void StartOn(IShellHost& host, TLineToolKind kind) { LineToolSlot().StartTool(kind, host.ActiveChartBox()); }

// "Date counts": the dialog first; only its OK starts the tool.
void DateCountsClick(IShellHost& host) {
    TQvChartBox* box = host.ActiveChartBox();
    QWidget* parent = box ? box->window() : QApplication::activeWindow();
    TDateFileOptions options;
    if (ExecuteDateCounts(parent, options))
        LineToolSlot().StartTool(TLineToolKind::kDateFile, host.ActiveChartBox());
    else
        LineToolSlot().CancelCurrentTool();
}

}  // namespace

QMenu& LineFlyoutMenu(QWidget* parent) {
    static QPointer<QMenu> menu;
    if (menu && menu->parentWidget() == parent) return *menu;
    delete menu;
    menu = new QMenu(parent);
    menu->setObjectName("PriceLinesPopUpMenu");
    const struct {
        const char* name;
        const char* text;
        TLineToolKind kind;
    } items[] = {{"OpenLineItem", "Open", TLineToolKind::kOpenLine},
                 {"HighLineItem", "High", TLineToolKind::kHighLine},
                 {"LowLineItem", "Low", TLineToolKind::kLowLine},
                 {"CloseLineItem", "Close", TLineToolKind::kCloseLine},
                 {"PriceLineItem", "Price", TLineToolKind::kPriceLine},
                 {"VerticalLineItem", "Vertical line", TLineToolKind::kTimeLine}};
    for (const auto& item : items) {
        QAction* action = menu->addAction(item.text);
        action->setObjectName(item.name);
        const TLineToolKind kind = item.kind;
        QObject::connect(action, &QAction::triggered, menu, [kind] { flyout_tool_index = static_cast<int>(kind); });
    }
    return *menu;
}

void InstallTimeToolButtons() {
    const struct {
        const char* name;
        TLineToolKind kind;
    } buttons[] = {{"xcmdTimeCounts", TLineToolKind::kTimeCounts},
                   {"CycleAccordionToolButton", TLineToolKind::kCycleAccordion},
                   {"xcmdFibTime2", TLineToolKind::kFibTime2},
                   {"xcmdFibTime3", TLineToolKind::kFibTime3},
                   {"FastFibTButton", TLineToolKind::kAutoFibTime}};
    for (const auto& b : buttons) {
        const TLineToolKind kind = b.kind;
        InstallCommandEntry(b.name, [kind](IShellHost& host) { StartOn(host, kind); });
    }
    InstallCommandEntry("cmdDateFileCounts", &DateCountsClick);
    // The flyout's items at the mouse; the one chosen starts, and an empty
    // choice leaves the current tool alone.
    InstallCommandEntry("PriceLineFlyoutButton", [](IShellHost& host) {
        TQvChartBox* box = host.ActiveChartBox();
        QWidget* parent = box ? box->window() : QApplication::activeWindow();
        if (!LineFlyoutMenu(parent).exec(QCursor::pos())) return;
        StartOn(host, static_cast<TLineToolKind>(flyout_tool_index));
    });
}
