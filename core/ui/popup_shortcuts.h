// popup_shortcuts.h — the keys that popup menus show, working while the menus
// are closed. A menu item shows its key, but the toolkit fires an item's key
// only where its menu hangs in a menu bar or on a widget; a popup opened by a
// right click hangs nowhere, so its keys would do nothing. The window that
// owns such popups takes one shortcut per key instead, live while the focus
// is on the window or any widget inside it (a chart pane, a study pane).
#pragma once
#include <QList>

#include <functional>

class QMenu;
class QWidget;

// Gives `window` one shortcut for every key an item of `menus` or of their
// submenus shows. The key first brings the items up to date with `update`
// (what the menus set as they open, without opening them), then runs the
// first item bearing the key that is visible and enabled, so that two items
// sharing a key ("Show All..." and "Hide All...") run whichever applies.
// Items added to the menus later are not seen: call once they are built.
void ReachPopupShortcuts(QWidget& window, const QList<QMenu*>& menus, std::function<void()> update = {});
