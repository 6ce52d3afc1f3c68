#include "tools/ui/time_tool_buttons.h"

#include "chart/ui/chart_box.h"
#include "core/tool_options.h"
#include "shell/base/command_entries.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/shell_host.h"
#include "tools/line_tool_factory.h"
#include "tools/ui/date_counts_form.h"
#include "tools/ui/line_tool_slot.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include <iterator>

namespace {

void StartOnButton(const char* name, TLineToolKind kind, TToolStart how) {
    InstallCommandEntry(name, [kind, how](IShellHost& host) { LineToolSlot().StartTool(kind, host.ActiveChartBox(), how); });
}

// The Fib time buttons press the default-mouse-mode button and raise the Fib price and combined buttons.
constexpr TToolStart kFibTimeStart{kReleaseFibPrice | kReleaseCombined, true, true};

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

struct TFlyoutItem {
    const char* name;
    const char* hint;
};
constexpr TFlyoutItem kFlyoutItems[] = {{"OpenLineItem", "Open"},   {"HighLineItem", "High"},
                                        {"LowLineItem", "Low"},     {"CloseLineItem", "Close"},
                                        {"PriceLineItem", "Price"}, {"VerticalLineItem", "Vertical line"}};

QToolButton* FlyoutButton() {
    IMainToolHost* main = MainToolHost();
    return main ? main->ToolButton("PriceLineFlyoutButton") : nullptr;
}

// Choosing an item: its picture on the button, its index the flyout's tool, the button down, the tool started.
void ChooseFlyoutItem(int index) {
    TLineToolSlot& slot = LineToolSlot();
    slot.SetFlyoutToolIndex(index);
    TQvChartBox* box = slot.ActiveBox();
    if (QToolButton* button = FlyoutButton()) {
        button->setIcon(FlyoutItemPicture(index));
        button->setProperty("tag", index);
        button->setChecked(true);
    }
    slot.DoLineToolFlyout(index, box);
}

}  // namespace

QPixmap FlyoutItemPicture(int index) {
    // A small price bar and the level drawn through it: the open tick on the
    // left, the close tick on the right, the high and low at its ends; the
    // plain price line alone; the vertical line upright.
    QPixmap picture(20, 20);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    if (index == 5) {
        p.drawLine(10, 1, 10, 18);
        return picture;
    }
    const int level_y[] = {8, 3, 16, 12, 10};
    if (index != 4) {
        p.drawLine(10, 3, 10, 16);
        p.drawLine(7, 8, 10, 8);
        p.drawLine(10, 12, 13, 12);
    }
    p.setPen(QPen(Qt::blue, 1));
    p.drawLine(1, level_y[index], 18, level_y[index]);
    return picture;
}

QMenu& LineFlyoutMenu(QWidget* parent) {
    static QPointer<QMenu> menu;
    if (menu && menu->parentWidget() == parent) return *menu;
    delete menu;
    menu = new QMenu(parent);
    menu->setObjectName("PriceLinesPopUpMenu");
    menu->setToolTipsVisible(true);
    for (int i = 0; i < static_cast<int>(std::size(kFlyoutItems)); ++i) {
        QAction* action = menu->addAction(QIcon(FlyoutItemPicture(i)), QString());
        action->setObjectName(kFlyoutItems[i].name);
        action->setToolTip(kFlyoutItems[i].hint);
        QObject::connect(action, &QAction::triggered, menu, [i] { ChooseFlyoutItem(i); });
    }
    return *menu;
}

void InstallTimeToolButtons() {
    StartOnButton("xcmdTimeCounts", TLineToolKind::kTimeCounts, {});
    StartOnButton("CycleAccordionToolButton", TLineToolKind::kCycleAccordion, {});
    StartOnButton("xcmdFibTime2", TLineToolKind::kFibTime2, kFibTimeStart);
    StartOnButton("xcmdFibTime3", TLineToolKind::kFibTime3, kFibTimeStart);
    StartOnButton("FastFibTButton", TLineToolKind::kAutoFibTime, kFibTimeStart);
    // "Date counts" has no options of its own: its dialog is the click's,
    // and the right press does what the click does.
    InstallCommandEntry("cmdDateFileCounts", &DateCountsClick);
    InstallRightButtonEntry("cmdDateFileCounts", &DateCountsClick);
    // A left press starts the flyout's tool (the horizontal price line until
    // an item is chosen); the right press opens the items 30 pixels right of
    // the button's left edge at the mouse's height.
    InstallCommandEntry("PriceLineFlyoutButton", [](IShellHost& host) {
        TLineToolSlot& slot = LineToolSlot();
        slot.DoLineToolFlyout(slot.FlyoutToolIndex(), host.ActiveChartBox());
    });
    InstallRightButtonEntry("PriceLineFlyoutButton", [](IShellHost& host) {
        QToolButton* button = FlyoutButton();
        TQvChartBox* box = host.ActiveChartBox();
        QWidget* parent = button ? button->window() : box ? box->window() : QApplication::activeWindow();
        const int left = button ? button->mapToGlobal(QPoint(0, 0)).x() : QCursor::pos().x() - 30;
        LineFlyoutMenu(parent).exec(QPoint(left + 30, QCursor::pos().y()));
    });
}
