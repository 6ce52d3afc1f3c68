// date_count_editor.h — "Date Count Editor": the lines of one date list with
// controls to build entries, and Save / Save As into the Dates folder.
// Nothing typed is lost without a question: every change to the lines marks
// the list changed and Close asks before dropping it.
#pragma once
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class TDateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

class TDateCountEditor : public QDialog {
    Q_OBJECT

public:
    explicit TDateCountEditor(QWidget* parent = nullptr);
    // Shows the editor modally, on the list at `path` or, with `new_file`, on
    // a new untitled list whose Save As extension is preset by `ext_index`
    // (0 ".txt", 1 ".geo", 2 ".hel"). Returns the modal result.
    int Execute(bool new_file, int ext_index, const std::string& path);

    const std::string& Path() const { return path_; }
    bool Changed() const { return changed_; }
    std::vector<std::string> Lines() const;

protected:
    void reject() override;  // Esc and the window's close box ask like Close

private:
    void Load(const std::string& path);
    void ShowPath();
    void UpdateButtons();
    void LineClicked();
    std::string EntryFromControls() const;
    // The line the controls make, or none when a field refuses it (told, naming the field).
    std::optional<std::string> LineFromControls();
    void AddLine();
    void ReplaceLine();
    void DeleteLine();
    void Paste();
    void Save();
    void ShowSaveAsPanel();
    void SaveAsOk();
    void SaveAsCancel();
    void SetChanged(bool changed);

    std::string path_;
    bool changed_ = false;
    QLabel* name_ = nullptr;
    QListWidget* lines_ = nullptr;
    TDateField* date_ = nullptr;
    TDateField* time_ = nullptr;
    QCheckBox* date_only_ = nullptr;
    QLineEdit* label_ = nullptr;
    QComboBox* color_ = nullptr;
    QSpinBox* thickness_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* save_as_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* name_panel_ = nullptr;
    QLineEdit* file_name_ = nullptr;
    QComboBox* extension_ = nullptr;
};
