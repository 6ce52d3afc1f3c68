// button_makers.h — main-window buttons of a subsystem's own class: the
// subsystem installs a maker under the control's name at start-up (before
// the main window is made), and the main window builds that button with it
// instead of a plain tool button. The set buttons of the drawing tools are
// made so, with their corner menu of saved sets.
#pragma once
#include <QPoint>

#include <functional>
#include <string>

class QToolButton;
class QWidget;

using TButtonMaker = std::function<QToolButton*(QWidget* parent)>;

// Replaces the maker of the named control (an empty one removes it).
void InstallButtonMaker(const std::string& name, TButtonMaker maker);
// Removes every maker (tests start from none).
void ClearButtonMakers();
// The installed maker's button, or none when no maker is installed.
QToolButton* MakeInstalledButton(const std::string& name, QWidget* parent);

// A button with a menu of its own in a corner: the main window leaves a
// right press there to the button instead of running the button's options.
class ICornerMenuButton {
public:
    virtual ~ICornerMenuButton() = default;
    // True when `at` (the button's coordinates) lies on the corner.
    virtual bool InCornerMenu(const QPoint& at) const = 0;
};
