// grouped_menu.h — a list of named entries as menu items under a parent
// menu, one submenu per group: the submenu of a group is found again without
// regard to case (or made at the group's first entry), the entries without a
// group go straight into the parent, in list order. Each item carries its
// entry's caption and hint and the entry's index as its data. The one way
// every menu of formulas is built.
#pragma once
#include <QString>

#include <functional>
#include <vector>

class QMenu;

struct TMenuEntry {
    QString caption;
    QString hint;
    QString group;  // trimmed here; empty: no group
};

// `on_click` is called with the index of the entry chosen.
void AddGroupedItems(QMenu* parent, const std::vector<TMenuEntry>& entries,
                     const std::function<void(int index)>& on_click);
// Removes every item of `parent` and the submenus of its groups, for a menu
// built anew.
void ClearGroupedItems(QMenu* parent);
// The first submenu of `parent` whose title equals `caption` without regard to
// case, else a new one with that title.
QMenu* FindOrAddSubmenu(QMenu* parent, const QString& caption);
