// formula_menu.h — a formula library as menu items: one submenu per group
// under the parent (the empty group's items go straight into the parent),
// one item per formula in list order with its caption and hint, and the
// item's index in the list as its data.
#pragma once
#include <functional>

class QMenu;
class TFormulaList;

// `on_click` is called with the index of the formula chosen.
void BuildFormulaMenu(const TFormulaList& list, QMenu* parent, const std::function<void(int index)>& on_click);
