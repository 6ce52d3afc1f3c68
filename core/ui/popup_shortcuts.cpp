// popup_shortcuts.cpp — see popup_shortcuts.h.
#include "core/ui/popup_shortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

using TKeyedItems = std::vector<std::pair<QKeySequence, QList<QPointer<QAction>>>>;

// Recurses into a submenu before reading the shortcuts of the item that opens it, so each key's
// list follows menu order; the handler below tries the items in that order.
void CollectKeyedItems(const QMenu& menu, TKeyedItems& keyed) {
    for (QAction* a : menu.actions()) {
        if (a->menu()) CollectKeyedItems(*a->menu(), keyed);
        for (const QKeySequence& key : a->shortcuts()) {
            if (key.isEmpty()) continue;
            auto it = keyed.begin();
            while (it != keyed.end() && it->first != key) ++it;
            if (it == keyed.end()) it = keyed.insert(keyed.end(), {key, {}});
            it->second.append(a);
        }
    }
}

}  // namespace

void ReachPopupShortcuts(QWidget& window, const QList<QMenu*>& menus, std::function<void()> update) {
    TKeyedItems keyed;
    for (const QMenu* menu : menus)
        if (menu) CollectKeyedItems(*menu, keyed);
    for (const auto& [key, items] : keyed) {
        // Items sharing a key must share one QShortcut: two with the same key and context would be
        // ambiguous, and Qt then emits activatedAmbiguously instead of activated.
        auto* shortcut = new QShortcut(key, &window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The handler copies the list because `keyed` ends with this call. An item deleted since
        // then reads as null through its QPointer and is passed over.
        QObject::connect(shortcut, &QShortcut::activated, &window, [items = items, update] {
            if (update) update();
            for (const QPointer<QAction>& a : items)
                if (a && a->isVisible() && a->isEnabled()) {
                    a->trigger();
                    return;
                }
        });
    }
}
