// formula_menu.cpp — building menus from a formula library.
#include "studies/ui/formula_menu.h"

#include "core/text_utils.h"
#include "studies/formula_list.h"

#include <QAction>
#include <QMenu>

QMenu* FindOrAddSubmenu(QMenu* parent, const QString& caption) {
    for (QAction* a : parent->actions())
        if (QMenu* sub = a->menu(); sub && sub->title().compare(caption, Qt::CaseInsensitive) == 0) return sub;
    return parent->addMenu(caption);
}

void BuildFormulaMenu(const TFormulaList& list, QMenu* parent, const std::function<void(int index)>& on_click) {
    for (int i = 0; i < list.Count(); ++i) {
        const TFormulaItem& item = list.Item(i);
        const std::string group = Trim(item.menuGroup);
        QMenu* menu = group.empty() ? parent : FindOrAddSubmenu(parent, QString::fromStdString(group));
        QAction* a = menu->addAction(QString::fromStdString(item.caption));
        a->setToolTip(QString::fromStdString(item.hint));
        a->setStatusTip(QString::fromStdString(item.hint));
        a->setData(i);
        QObject::connect(a, &QAction::triggered, a, [on_click, i] { on_click(i); });
    }
}
