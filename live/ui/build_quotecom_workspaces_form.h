// build_quotecom_workspaces_form.h — "Build Workspaces": live workspaces from
// a quote collector's symbol file. Each row of the grid is one workspace of
// a symbol with its bar count, all-sessions mark and up to four intervals.
// The folder of the last symbol file and the four interval choices are kept
// in QV.INI [QuoteComBuild].
#pragma once
#include "live/ui/workspace_builder_base.h"
#include "core/ui/number_field.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

class TBuildQuoteComWorkspacesForm : public TWorkspaceBuilderForm {
    Q_OBJECT
public:
    TBuildQuoteComWorkspacesForm(QWidget* parent, std::function<std::string()> choose_group);

    // The file dialog of "Browse..." (folder, then the chosen file or empty);
    // tests put their own here.
    std::function<std::string(QWidget* owner, const std::string& folder)> browse_file;

    // Fills the symbol list from a symbol file: one symbol a line, a leading '=' dropped.
    bool LoadSymbolFile(const std::string& path);

protected:
    bool HasRows() const override;
    bool BuildAll(std::string& failure) override;
    void ClearRows() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Browse();
    void AddSymbol(int row);
    void AddAll();
    void RemoveCurrent();
    void RemoveAll();
    void UpdateCount();

    QLabel* file_label_;
    QListWidget* symbols_;
    TNumberField* bars_;
    QCheckBox* all_sessions_;
    QComboBox* intervals_[4];
    QTableWidget* grid_;
    QLabel* count_;
};

// [QuoteComBuild] dir; its default folder, or the home folder when that does not exist.
std::string QuoteComSymbolFolder();
