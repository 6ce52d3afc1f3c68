/*
 * Builds the main window's set-choosing tool buttons from a table and installs a maker for each
 * under its button name. A button's extension selects the set files its corner menu lists, and its
 * ini section is where the chosen set goes. A choice runs through ChooseSet, the virtual ApplySet
 * and then SelectionChange, which for some rows also starts the tool. InstallSetButtons also wraps
 * the commands already installed under the names of a second table, so it has to run after them.
 */
#include "tools/ui/select_set_buttons.h"

#include "shell/base/command_entries.h"
#include "tools/set_files.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

TSelectSetSpeedButton::TSelectSetSpeedButton(QWidget* parent) : QToolButton(parent), menu_(new QMenu(this)) {
    menu_->setObjectName("SetMenu");
    // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
    // could not change the cursor on a plain hover.
    setMouseTracking(true);
}

void TSelectSetSpeedButton::SetIniSection(const QString& section) {
    ini_section_ = section;
    LoadCurrentSet();
}

void TSelectSetSpeedButton::LoadCurrentSet() {
    // With no section there is nothing to read: the old name and hint stay.
    if (ini_section_.isEmpty()) return;
    current_set_ = QString::fromStdString(LoadCurrentSetName(ini_section_.toStdString()));
    setToolTip(current_set_);
}

// Both points belong to the rectangle: on a button 24 by 24 it covers x and y from 16 to 23, eight
// pixels each way.
QRect TSelectSetSpeedButton::CornerRect() const { return QRect(QPoint(width() - 8, height() - 8), QPoint(width() - 1, height() - 1)); }

bool TSelectSetSpeedButton::InCornerMenu(const QPoint& at) const { return CornerRect().contains(at); }

void TSelectSetSpeedButton::ApplySet() {
    ApplySingleSet(current_set_.toStdString(), extension_.toStdString(), ini_section_.toStdString());
}

// The triangle is drawn after the base class has painted, so it lies on top of the icon. A
// disabled button shows none, in keeping with Qt sending it no mouse presses that could open the
// menu.
void TSelectSetSpeedButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!isEnabled()) return;
    QPainter p(this);
    p.setPen(QColor(0, 0, 255));
    const int right = width() - 1, bottom = height() - 1;
    // Seven diagonals, from the single corner pixel at i = 0 to the line joining (right - 6,
    // bottom) and (right, bottom - 6), fill a triangle that stays inside the 8-pixel square of
    // CornerRect.
    for (int i = 0; i <= 6; ++i) p.drawLine(right - i, bottom, right, bottom - i);
}

void TSelectSetSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && InCornerMenu(event->position().toPoint())) {
        // Read again before the menu is filled, since another button on the same section may have
        // changed the set: cmdRETup and cmdRETdn share one. FillMenu checks the item that matches
        // this name.
        LoadCurrentSet();
        FillMenu();
        // popup() returns at once; the choice arrives later through the triggered connections made
        // in FillMenu.
        menu_->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
    LoadCurrentSet();
}

void TSelectSetSpeedButton::mouseMoveEvent(QMouseEvent* event) {
    if (InCornerMenu(event->position().toPoint()))
        setCursor(Qt::DragCopyCursor);
    else
        unsetCursor();
    QToolButton::mouseMoveEvent(event);
}

void TSelectSetSpeedButton::FillMenu() {
    // The menu owns its actions, so clear() deletes those of the last filling together with their
    // connections.
    menu_->clear();
    for (const std::string& name : ListSetNames(extension_.toStdString())) {
        const QString caption = QString::fromStdString(name);
        QAction* item = menu_->addAction(caption);
        item->setCheckable(true);
        item->setChecked(caption == current_set_);
        // The caption is captured by value because the loop's copy is gone when the user chooses.
        connect(item, &QAction::triggered, this, [this, caption] { ChooseSet(caption); });
    }
}

// The order matters: ApplySet takes the name from current_set_, and the signal goes out last
// because a listener may start the tool, which needs the set already applied.
void TSelectSetSpeedButton::ChooseSet(const QString& name) {
    current_set_ = name;
    setToolTip(name);
    ApplySet();
    emit SelectionChange(this);
}

void TSelectCombinedSetSpeedButton::ApplySet() {
    ApplyCombinedSet(CurrentSetName().toStdString(), Extension().toStdString(), IniSection().toStdString(),
                     price_section_.toStdString(), time_section_.toStdString());
}

// The extension is not passed on; for this class it only decides which files the menu lists.
void TSelectFibTimeSpeedButton::ApplySet() {
    ApplyFastFibTimeSet(CurrentSetName().toStdString(), IniSection().toStdString());
}

namespace {

enum class TSetClass { kSingle, kCombined, kFastFibTime };

struct TSetButtonRow {
    const char* name;
    TSetClass cls;
    const char* extension;
    const char* section;
    bool starts_on_choice;   // choosing a set starts the tool as a click would
    // The combined rows alone fill these four; MakeSetButton reads them for no other class.
    const char* price_section = "";
    const char* time_section = "";
    const char* price_extension = "";
    const char* time_extension = "";
};

// The main window's set buttons. The time-counts button's section follows
// the count mode; until the main window sets it, bar counts.
const TSetButtonRow kSetButtons[] = {
    {"xcmdPctPrice", TSetClass::kSingle, "PPR", "PricePctRatios", false},
    {"xcmdPriceCounts", TSetClass::kSingle, "PC", "PriceCounts", true},
    {"xcmdTimeCounts", TSetClass::kSingle, "TDC", "TDTimeCounts", false},
    {"cmdRETup", TSetClass::kSingle, "RET", "AutoFibPriceRetRatios", true},
    {"cmdRETdn", TSetClass::kSingle, "RET", "AutoFibPriceRetRatios", true},
    {"cmdAPPup", TSetClass::kSingle, "APP", "AutoFibPriceAppRatios", true},
    {"cmdAPPdn", TSetClass::kSingle, "APP", "AutoFibPriceAppRatios", true},
    {"cmdEXPup", TSetClass::kSingle, "EXP", "FibPriceExpRatios", true},
    {"cmdEXPdn", TSetClass::kSingle, "EXP", "FibPriceExpRatios", true},
    {"xcmdFibTime2", TSetClass::kSingle, "F2R", "Time2Ratios", true},
    {"xcmdFibTime3", TSetClass::kSingle, "F3R", "Time3Ratios", true},
    {"FastFibTButton", TSetClass::kFastFibTime, "fft", "AnyNonBlank", true},
    {"CombinedTime2RetraceUpButton", TSetClass::kCombined, "RT2", "CombinedRet2Ratios", false,
     "CombinedFibPriceRetRatios", "CombinedFibTime2Ratios", "CP2", "CT2"},
    {"CombinedTime2RetraceDownButton", TSetClass::kCombined, "RT2", "CombinedRet2Ratios", false,
     "CombinedFibPriceRetRatios", "CombinedFibTime2Ratios", "CP2", "CT2"},
    {"CombinedTime3AppUpButton", TSetClass::kCombined, "AP3", "CombinedApp3Ratios", false,
     "CombinedFibPriceAppRatios", "CombinedFibTime3Ratios", "CP3", "CT3"},
    {"CombinedTime3AppDownButton", TSetClass::kCombined, "AP3", "CombinedApp3Ratios", false,
     "CombinedFibPriceAppRatios", "CombinedFibTime3Ratios", "CP3", "CT3"},
    {"xcmdAndrewsLine", TSetClass::kSingle, "al", "AndrewsOptions", false},
    {"xcmdBabsonLine", TSetClass::kSingle, "bl", "BabsonOptions", false},
    {"xcmdGannAngles", TSetClass::kSingle, "ga", "GannOptions", true},
    {"xcmdRetAngles", TSetClass::kSingle, "ra", "RetAngleRatios", true},
};

TSelectSetSpeedButton* MakeSetButton(const TSetButtonRow& row, QWidget* parent) {
    TSelectSetSpeedButton* b = nullptr;
    switch (row.cls) {
    case TSetClass::kSingle:
        b = new TSelectSetSpeedButton(parent);
        break;
    case TSetClass::kFastFibTime:
        b = new TSelectFibTimeSpeedButton(parent);
        break;
    case TSetClass::kCombined: {
        // Kept in a pointer of its own class because the four setters below do not exist on the
        // base class.
        auto* c = new TSelectCombinedSetSpeedButton(parent);
        c->SetPriceIniFileSection(row.price_section);
        c->SetTimeIniFileSection(row.time_section);
        c->SetPriceSetExtension(row.price_extension);
        c->SetTimeSetExtension(row.time_extension);
        b = c;
        break;
    }
    }
    b->SetExtension(row.extension);
    // Reads the current set name at once, so a new button has its hint from the start.
    b->SetIniSection(row.section);
    if (row.starts_on_choice) {
        // A chosen set is used at once: the button goes down and runs its command as a click does.
        QObject::connect(b, &TSelectSetSpeedButton::SelectionChange, b, [](TSelectSetSpeedButton* button) {
            if (button->isCheckable()) button->setChecked(true);
            // setChecked() emits toggled but not clicked, so clicked is emitted by hand. A button
            // that is not checkable sends false.
            emit button->clicked(button->isChecked());
        });
    }
    return b;
}

// The release step that goes before each tool button's command: the set
// buttons of the other panels come up.
struct TReleaseStep {
    const char* name;
    unsigned groups;
};
// Each mask joins the bits of the two groups the button does not belong to.
constexpr unsigned kOtherThanFibPrice = kReleaseFibTime | kReleaseCombined;
constexpr unsigned kOtherThanFibTime = kReleaseFibPrice | kReleaseCombined;
constexpr unsigned kOtherThanCombined = kReleaseFibPrice | kReleaseFibTime;
const TReleaseStep kReleaseSteps[] = {
    {"cmdRETup", kOtherThanFibPrice}, {"cmdRETdn", kOtherThanFibPrice}, {"cmdAPPup", kOtherThanFibPrice},
    {"cmdAPPdn", kOtherThanFibPrice}, {"cmdEXPup", kOtherThanFibPrice}, {"cmdEXPdn", kOtherThanFibPrice},
    {"xcmdFibPrice", kOtherThanFibPrice},
    {"xcmdFibTime2", kOtherThanFibTime}, {"xcmdFibTime3", kOtherThanFibTime}, {"FastFibTButton", kOtherThanFibTime},
    {"CombinedTime2RetraceUpButton", kOtherThanCombined}, {"CombinedTime2RetraceDownButton", kOtherThanCombined},
    {"CombinedTime3AppUpButton", kOtherThanCombined}, {"CombinedTime3AppDownButton", kOtherThanCombined},
    // The left panel and the line-tools panel (all but the range angles).
    {"xcmdPctPrice", kReleaseAllSets}, {"xcmdPriceCounts", kReleaseAllSets}, {"xcmdTimeCounts", kReleaseAllSets},
    {"xcmdPivotLabels", kReleaseAllSets}, {"xcmdDates", kReleaseAllSets}, {"CycleAccordionToolButton", kReleaseAllSets},
    {"PriceLineFlyoutButton", kReleaseAllSets}, {"BoxButton", kReleaseAllSets}, {"cmdDateFileCounts", kReleaseAllSets},
    {"xcmdTrendLine", kReleaseAllSets}, {"xcmdParallelLine", kReleaseAllSets}, {"xcmdAndrewsLine", kReleaseAllSets},
    {"xcmdBabsonLine", kReleaseAllSets}, {"xcmdGannAngles", kReleaseAllSets},
    {"xcmdRegressionLines", kReleaseAllSets}, {"xcmdPTSquares", kReleaseAllSets},
};

}  // namespace

void InstallSetButtons() {
    // Capturing the row by reference is sound because the table is static and outlives the makers.
    for (const TSetButtonRow& row : kSetButtons)
        InstallButtonMaker(row.name, [&row](QWidget* parent) -> QToolButton* { return MakeSetButton(row, parent); });
    for (const TReleaseStep& step : kReleaseSteps) {
        const auto* installed = FindCommandEntry(step.name);
        // A name without an installed command is skipped, so the table may list buttons that have
        // none.
        if (!installed) continue;
        // Copied before the entry is installed anew: the wrapper must hold the old command itself,
        // not a pointer into the registry that is about to change.
        const std::function<void(IShellHost&)> command = *installed;
        const unsigned groups = step.groups;
        InstallCommandEntry(step.name, [command, groups](IShellHost& host) {
            // The host is looked up at each call, not at installation; without one the release is
            // left out and the command still runs.
            if (IMainToolHost* main = MainToolHost()) main->ReleaseSetButtons(groups);
            command(host);
        });
    }
}
