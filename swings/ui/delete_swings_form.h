// delete_swings_form.h — "Delete Swing Files": the portfolios, the data files
// of the chosen portfolio and the swing files of the chosen data file, with
// incremental search on the last two lists; Delete removes the chosen swing
// file's pivots and its row in one transaction after asking.
#pragma once
#include "swings/swing_file_tables.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TDeleteSwingsForm : public QDialog {
    Q_OBJECT
public:
    // Reads the tables of `db_folder` (the data folder when empty).
    explicit TDeleteSwingsForm(QWidget* owner = nullptr, const std::string& db_folder = {});
    ~TDeleteSwingsForm() override;

    // The caption, and the Delete and Close buttons shown.
    void SetupForDelete();

    QTableWidget* grdPortfolios = nullptr;
    QTableWidget* grdDataFiles = nullptr;
    QTableWidget* grdSwings = nullptr;
    QLineEdit* DataFileSearch = nullptr;
    QLineEdit* SwingFileSearch = nullptr;
    QAction* DeleteAction = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadPortfolios();
    void PortfolioChanged();
    void DataFileChanged();
    void UpdateDeleteState();
    void DeleteClick();
    static int CurrentRow(const QTableWidget& grid, size_t count);

    std::string db_folder_;
    std::vector<TNamedRow> portfolios_, data_files_, swing_files_;
    bool swings_open_ = false;
};
