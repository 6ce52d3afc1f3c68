// new_name_form.h — the name dialog: a new name for a swing file, a saved
// histogram or a saved price histogram of a chart, asked against the names
// the chart already has in that table. A name that matches an existing one
// without regard to case is offered for replacing; the caller reads the name
// as typed (leading and trailing spaces kept) after OK.
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmNewName : public QDialog {
    Q_OBJECT
public:
    // The dialog reads the tables of `db_folder` (the data folder when empty).
    explicit TfrmNewName(QWidget* owner = nullptr, const std::string& db_folder = {});
    ~TfrmNewName() override;

    void SetupForSwingFile(int32_t chart_no);
    void SetupForHistogram(int32_t chart_no, int32_t report_type);
    void SetupForCppHistogram(int32_t chart_no, int32_t report_type, const std::string& proposed);
    // A portfolio's name, asked against every portfolio of "Portfols.cds".
    void SetupForPortfolio();

    // The typed name, cut to the table's Name field, is one of the listed
    // names without regard to case.
    bool NameExists() const;
    // The name as typed.
    std::string NewName() const;

    // The controls, for the tests that drive the dialog as a user would.
    QLineEdit* txtNewName = nullptr;
    QTableWidget* grdExistingNames = nullptr;
    QLabel* lblNewName = nullptr;
    QLabel* lblExistingNames = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Setup(const char* caption, const char* label, const char* list_label, const std::string& table,
               int32_t chart_no, int32_t report_type, std::string pattern);
    void LoadNames();
    void OkClick();

    std::string db_folder_;
    std::string table_;
    int32_t chart_no_ = 0;
    int32_t report_type_ = -1;  // -1: no report-type filter (swing files)
    std::string pattern_;       // the existing-name message, "%s" for the name
    int name_size_ = 0;         // the table's Name field size, 0 when unsized
    std::vector<std::string> names_;
    bool replace_allowed_ = true;
    bool may_close_ = true;
};
