// portfolio_main_form.h — the portfolio manager's own window, "Portfolio
// Manager" (the list of portfolios and the commands on them), and the
// program object that decides at start whether that window or only the
// trade scanner is shown.
#pragma once
#include "portfolio/portfolio_program.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmFolimar : public QMainWindow {
    Q_OBJECT
public:
    TfrmFolimar(const std::filesystem::path& dbFolder, const std::string& iniPath, QWidget* parent = nullptr);

    // Reads "Portfols.cds" again, ordered by name; a table that cannot be
    // read is told in the error box and leaves the list empty.
    void LoadPortfolios();
    // The "Choices Dialog" for portfolio `number` (0: a new one), then the list again.
    void EditPortfolio(bool isNew);
    void DeleteSelected();
    // Number and name of the selected row; 0 and "" when none.
    int32_t SelectedNumber() const;
    std::string SelectedName() const;
    int RowCount() const;

    const std::filesystem::path& DbFolder() const { return db_; }
    const std::string& IniPath() const { return ini_path_; }

    QLabel* lblSelect = nullptr;
    QTableWidget* grdPortfolios = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnAscii = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;
    QAction* actExit = nullptr;
    QAction* actAsciiSetup = nullptr;
    QAction* actStudiesSetup = nullptr;
    QAction* actAbout = nullptr;

    // Called when the window closes (the program ends with it).
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::filesystem::path db_;
    std::string ini_path_;
    std::vector<int32_t> numbers_;
};

// The program: its mode, the chart counter brought in line at start, the
// main window (hidden in the scan modes) and the trade scanner of those modes.
class TFolimarProgram {
public:
    // `args` without the program's name; the folders are the installation's.
    explicit TFolimarProgram(std::vector<std::string> args, std::filesystem::path dbFolder = {},
                             std::string iniPath = {});
    ~TFolimarProgram();

    // Prepares and shows what the mode asks for; false, after telling the user
    // why (the chart table cannot be read), when the program must end.
    bool Start();
    // A second start asked this one to come forward: restores and raises the
    // window in front (the scanner's in the scan modes).
    void ComeForward();

    TPortfolioMode Mode() const { return mode_; }
    TfrmFolimar* MainForm() const { return main_.get(); }
    // How the program ends after the scanner closes (the event loop's exit by default).
    std::function<void()> quit;

private:
    void RunScanner();

    TPortfolioMode mode_;
    std::filesystem::path db_;
    std::string ini_path_;
    std::unique_ptr<TfrmFolimar> main_;
    bool scanner_open_ = false;
};
