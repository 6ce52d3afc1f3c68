// command_table.h — every menu, menu item, popup menu, panel button and
// action of the main window as one table of data: its id (the control's
// object name), caption, shortcut, category, hint, where it sits, the action
// it runs and the handler of the main window it is bound to. The main window
// builds its QMenus, QActions and QToolButtons from this table alone, so a
// caption, key or binding is written once.
#pragma once
#include "shell/command_ids.h"

#include <span>
#include <vector>

class TQuovaneMainForm;

enum class TCommandKind : unsigned char {
    kMenu,       // a menu: top-level when its parent is kNone, else a submenu
    kSwingsItem, // an item of the swings popup menu, shown by the manual-swings button
    kItem,       // a menu item; with `action` set it is that action's item
    kSeparator,  // between the groups of its parent menu
    kAction,     // an action of the action list
    kButton,     // a tool button of the panel `parent`
};

enum TCommandRowFlags : unsigned {
    kCheckable = 1u << 0,   // carries a check mark or stays down
    kHidden = 1u << 1,      // hidden at start
    kNoCommand = 1u << 2,   // exists and does nothing
    kEntryPoint = 1u << 3,  // its command comes with another part of the shell (SetCommandEntry)
    kOnMouseDown = 1u << 4, // a button whose command runs on mouse-down, not on click
};

using TCommandHandler = void (TQuovaneMainForm::*)();

struct TCommandRow {
    TCommandKind kind;
    TCommandId id;
    TCommandId parent;           // menu of an item, panel of a button
    const char* caption;         // "" for none
    const char* shortcut;        // QKeySequence text, "; " between several, "" for none
    const char* category;        // actions only
    const char* hint;            // "" when it is the caption
    TCommandId action;           // the action an item or button runs, kNone for its own handler
    TCommandHandler handler;     // its own command, nullptr for none
    unsigned flags;
    int group;                   // speed-button group, 0 for none
};

// Rows in building order: menus before their items, actions before the
// items and buttons bound to them.
std::span<const TCommandRow> CommandTable();
// The row of `id`; nullptr for an id the table does not hold.
const TCommandRow* FindCommandRow(TCommandId id);
// Every control through which the commands of `commands` or the items of
// `menus` are offered: the menus and each item and submenu under them (an
// item that shows an action elsewhere offered stays that action's), every
// item, button and action that runs the same handler as one of them, the
// action a button or item of them shows, and every control showing such an
// action. `commands` and `menus` themselves included.
std::vector<TCommandId> ControlsOffering(std::span<const TCommandId> menus, std::span<const TCommandId> commands);
