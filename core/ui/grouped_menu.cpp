// grouped_menu.cpp — see grouped_menu.h.
#include "core/ui/grouped_menu.h"

#include <QAction>
#include <QMenu>

// Spreads a list of entries over a parent menu and its submenus, with the menu itself as the only
// state: adding finds each group's submenu by title or makes it, and clearing comes first when a
// menu is rebuilt, or the old items would stay beside the new.
QMenu* FindOrAddSubmenu(QMenu* parent, const QString& caption) {
    for (QAction* a : parent->actions())
        if (QMenu* sub = a->menu(); sub && sub->title().compare(caption, Qt::CaseInsensitive) == 0) return sub;
    return parent->addMenu(caption);
}

void ClearGroupedItems(QMenu* parent) {
    // A group's submenu is the menu's child: clearing the items alone would
    // keep every one ever made.
    for (QAction* a : parent->actions())
        if (QMenu* sub = a->menu(); sub && sub->parent() == parent) delete sub;
    parent->clear();
}

void AddGroupedItems(QMenu* parent, const std::vector<TMenuEntry>& entries,
                     const std::function<void(int index)>& on_click) {
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const TMenuEntry& entry = entries[static_cast<size_t>(i)];
        const QString group = entry.group.trimmed();
        QMenu* menu = group.isEmpty() ? parent : FindOrAddSubmenu(parent, group);
        QAction* a = menu->addAction(entry.caption);
        a->setToolTip(entry.hint);
        a->setStatusTip(entry.hint);
        a->setData(i);
        // With the item as context the connection ends with it; the lambda keeps its own copy of
        // on_click and the index.
        QObject::connect(a, &QAction::triggered, a, [on_click, i] { on_click(i); });
    }
}
