// port_edit_form.h — the "Choices Dialog": a portfolio's charts chosen from a
// vendor's data folder or a chart list of the outside charting program, and
// saved into the tables. The lists and their rules are TPortfolioChoices; the
// saving is SavePortfolioCharts / SavePortfolioAs.
#pragma once
#include "portfolio/portfolio_choices.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TfrmPortEdit : public QDialog {
    Q_OBJECT
public:
    // `number` 0 or less makes a new portfolio. The tables are those of
    // `dbFolder`, the settings QV.INI [Portfolio] of `iniPath`.
    TfrmPortEdit(int32_t number, const std::filesystem::path& dbFolder, const std::string& iniPath,
                 QWidget* parent = nullptr);
    ~TfrmPortEdit() override;

    // The folder listed now, and a change of it (lists its charts).
    QString Folder() const { return folder_; }
    void SetFolder(const QString& folder);
    const TPortfolioChoices& Choices() const { return choices_; }
    // The portfolio held, or nullptr once it became invalid.
    const TPortFolio* Portfolio() const { return portfolio_.get(); }

    QComboBox* cboDataType = nullptr;
    QLabel* lblDataType = nullptr;
    QLabel* lblDrive = nullptr;
    QLineEdit* edtFolder = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLabel* lblFolder = nullptr;
    QListWidget* lstFolders = nullptr;
    QListWidget* lstTC2000 = nullptr;  // shown in the folder list's place for the TC2000 data type
    QGroupBox* grpConfig = nullptr;
    QPushButton* btnConfig[3] = {};
    QLabel* pnlConfig[3] = {};
    QRadioButton* rbLoad = nullptr;
    QRadioButton* rbSave = nullptr;
    QLabel* lblAvailable = nullptr;
    QListWidget* lstAvailable = nullptr;
    // Under the available list: why the folder's charts could not be read;
    // hidden while the folder reads.
    QLabel* lblAvailableRefused = nullptr;
    QLabel* lblPortfolio = nullptr;
    QListWidget* lstPortfolio = nullptr;
    QLineEdit* edtChartPath = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnRemoveAll = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSaveAs = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ListCharts();
    void ShowTC2000Lists();
    void TC2000ListClicked(int row);
    void FillAvailable(const std::string& code, const std::string& folder);
    // Shows why the folder's charts could not be read; "" hides it.
    void ShowRefusal(const std::string& refusal);
    void ShowLists();
    void UpdateStates();
    void AddClick();
    void AddAllClick();
    void RemoveClick();
    void RemoveAllClick();
    void ConfigClick(int n);
    void SaveClick();
    void SaveAsClick();
    void FolderEntered(int row);
    std::string DataTypeCode() const;
    std::string ReadSetting(const char* key, const char* def) const;
    void WriteSetting(const std::string& key, const std::string& value) const;

    std::filesystem::path db_;
    std::string ini_path_;
    std::unique_ptr<TPortFolio> portfolio_;
    TPortfolioChoices choices_;
    QString folder_;
    bool filling_ = false;
};
