// formula_menu.cpp — building menus from a formula library.
#include "studies/ui/formula_menu.h"

#include "core/ui/grouped_menu.h"
#include "studies/formula_list.h"

#include <vector>

// Turns a library into menu entries and leaves the submenus to AddGroupedItems. No formula is
// skipped, even one without a caption, so entry 3 is list.Item(3) and on_click's index fits the
// list.
void BuildFormulaMenu(const TFormulaList& list, QMenu* parent, const std::function<void(int index)>& on_click) {
    std::vector<TMenuEntry> entries;
    for (int i = 0; i < list.Count(); ++i) {
        const TFormulaItem& item = list.Item(i);
        entries.push_back({QString::fromStdString(item.caption), QString::fromStdString(item.hint),
                           QString::fromStdString(item.menuGroup)});
    }
    AddGroupedItems(parent, entries, on_click);
}
