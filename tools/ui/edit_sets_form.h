// edit_sets_form.h — "Create and Edit Sets": one grid per set kind on ten
// tabs, the list of the kind's files in the sets folder, load, save, save
// as, print and delete. A grid is checked before it is written (the first
// bad cell becomes current and nothing is written), and the "default" set of
// every kind can be neither replaced nor deleted from here. Saving the CT2
// set with "&Save" also writes its copy into QvDesk.Ini [CT2Ratios].
//
// The report window's edit buttons and the custom time builder open it with
// EditReportSets.
#pragma once
#include "tools/report_sets.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TStringTableModel;

// Stores `set_path` (when not empty) as the kind's last-used set, or else
// makes `kind` the last-used kind, and shows the editor modally on that kind
// with that set loaded. Returns when the editor is closed; the caller refills
// whatever lists the sets.
void EditReportSets(QWidget* owner, TSetKind kind, const std::string& set_path = {});

class TfrmEditSets : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditSets(QWidget* parent = nullptr);
    ~TfrmEditSets() override;

    // Shows only the kind's grid, refreshes the file list and loads the
    // kind's last-used file (a missing one leaves the grid empty and says so).
    void ShowSetKind(TSetKind kind);
    // Loads a file into the shown kind's grid; it becomes the kind's current
    // file and the set is unchanged. Throws "Cannot open file " + path.
    void LoadSetFile(const std::string& path);
    // True when the shown grid may be saved; else the message is shown, the
    // first bad cell becomes current and false is returned.
    bool ValidateGrid();

    TSetKind ShownKind() const { return shown_; }
    bool IsChanged() const { return changed_; }
    const std::string& CurrentPath() const;
    TStringTable& Table(TSetKind kind);

    QTabWidget* Tabs() const { return tabs_; }
    QTableView* Grid(TSetKind kind) const;
    QLabel* SetName() const { return name_; }
    QListWidget* FileList() const { return files_; }
    QLineEdit* SaveAsName() const { return save_as_name_; }
    QWidget* SaveAsLine() const { return save_as_line_; }
    QCheckBox* InternalBox() const { return internal_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct TKindPage;
    bool MayLeave();
    void TabChanged(int index);
    void LoadClick();
    void SaveClick();
    void SaveAsClick();
    void SaveAsSaveClick();
    void SaveAsCancelClick();
    void PrintClick();
    void DeleteClick();
    void RefreshFileList();
    void ShowSaveAsLine(bool on);
    void WriteGrid(const std::string& path);

    std::array<std::unique_ptr<TKindPage>, kSetKindCount> pages_;
    TSetKind shown_ = TSetKind::kTCR;
    bool changed_ = false;
    bool showing_ = false;
    QTabWidget* tabs_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* extension_ = nullptr;
    QListWidget* files_ = nullptr;
    QWidget* save_as_line_ = nullptr;
    QLineEdit* save_as_name_ = nullptr;
    QLabel* save_as_ext_ = nullptr;
    QCheckBox* internal_ = nullptr;
    QLabel* internal_hint_ = nullptr;
    QWidget* buttons_ = nullptr;
};
