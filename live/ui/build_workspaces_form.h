// build_workspaces_form.h — "Build workspaces from portfolio": the charts of
// a portfolio are picked into "Selected charts" (a name at most once), and
// "Build" writes one workspace per selected chart into the chosen group.
#pragma once
#include "live/ui/workspace_builder_base.h"

class QLabel;
class QListWidget;

class TBuildWorkspacesForm : public TWorkspaceBuilderForm {
    Q_OBJECT
public:
    TBuildWorkspacesForm(QWidget* parent, std::function<std::string()> choose_group);

protected:
    bool HasRows() const override;
    bool BuildAll(std::string& failure) override;
    void ClearRows() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PortfolioChosen();
    // Adds a chart of the chart list unless its name is selected already.
    void AddChart(int row);
    void AddAll();
    void RemoveSelected();
    void RemoveAll();
    void UpdateCounts();

    QListWidget* portfolios_;
    QListWidget* charts_;
    QListWidget* selected_;
    QLabel* chart_count_;
    QLabel* selected_count_;
};
