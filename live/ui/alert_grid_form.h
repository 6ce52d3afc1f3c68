// alert_grid_form.h — the Alerts window: every alert of the alert list as a
// tree grouped by symbol (see alert_groups.h), fired alerts in red, alerts
// without live data in silver; editing, deleting, copying and pasting
// alerts, and alert e-mail switched on and off. The window keeps no alert
// state of its own beyond the copied alert's id: it rebuilds its tree
// whenever the list changes.
#pragma once
#include "live/alert_groups.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/window_kinds.h"

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAlertList;

class TAlertGridForm : public TQVMDIBaseForm, public IAlertsWindow {
    Q_OBJECT
public:
    explicit TAlertGridForm(QWidget* parent = nullptr);
    ~TAlertGridForm() override;

    void SetAlertList(TAlertList* list) { list_ = list; }
    // E-mail box from the list, the tree, the chart box cleared, the alerts'
    // listeners restarted.
    void Initialize();
    // IAlertsWindow: the whole-chart groups' states again.
    void RefreshAlertStates() override;

    std::string DefaultTitle() const override { return "Alerts"; }
    void AlertsChanged() override { BuildTree(); }
    int WindowType() const override { return 3; }
    std::string ElementName() const override { return "alertGrid"; }

    // ---- the controls ----
    QTreeWidget* Tree() const { return tree_; }
    QMenu* PopupMenu() const { return popup_; }
    QCheckBox* EmailCheck;
    QPushButton* ConfigureEmailButton;
    QAction* EditAction;
    QAction* DeleteAction;
    QAction* CopyAction;
    QAction* PasteAction;
    QAction* DeleteTriggeredAction;
    QAction* DeleteAllAction;
    QAction* ExpandAllAction;
    QAction* CollapseAllAction;
    QAction* ShowChartAction;
    QAction* HelpAction;

    // The alert of the focused row; none for a group row.
    TAlert* SelectedAlert() const;
    // The state of the group row `i`.
    int GroupState(int i) const;
    // Sets the captions and states of the menu for the focused row.
    void UpdatePopupMenu();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTree();
    void PaintGroup(QTreeWidgetItem* item, int state);
    void PaintAlertRow(QTreeWidgetItem* item, const TAlert& alert);
    void ColourEmailCheck();
    TAlert* AlertOfItem(const QTreeWidgetItem* item) const;
    void EditAlert();
    void DeleteAlert();
    void PasteAlert();
    void DeleteTriggered();
    void DeleteAll();

    TAlertList* list_ = nullptr;
    QTreeWidget* tree_;
    QMenu* popup_;
    std::vector<TAlertGroup> groups_;
    uint64_t copied_id_ = 0;
};
