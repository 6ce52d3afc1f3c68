// date_counts_form.h — "Date Counts": picks the date list the date-file tool
// draws and its line options, and opens "Date Count Editor" on a list. The
// lists live in the base folder's Dates folder. The tool starts only after
// this dialog closes with OK; OK saves the choice in [DateFileOptions].
#pragma once
#include "core/tool_options.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class TWin95ColorButton;

class TDateFileCountsForm : public QDialog {
    Q_OBJECT

public:
    // Reads the options and lists the Dates folder (made when missing).
    explicit TDateFileCountsForm(QWidget* parent = nullptr);
    const TDateFileOptions& Options() const { return options_; }
    // The folder listed and the file selected there (empty when none).
    const std::string& Folder() const { return folder_; }
    std::string SelectedPath() const;

private:
    void Refresh();
    void UpdateButtons();
    void AcceptChoice();
    void EditFile();
    void NewFile();
    void DeleteFile();

    TDateFileOptions options_;
    std::string folder_;
    QListWidget* files_ = nullptr;
    QComboBox* filter_ = nullptr;
    QCheckBox* long_lines_ = nullptr;
    QCheckBox* labels_on_ = nullptr;
    TWin95ColorButton* color_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
};

// Shows "Date Counts" modally over `parent`. True when it closed with OK; the
// options then hold the choice (already saved), the list's full path in
// DataFileName.
bool ExecuteDateCounts(QWidget* parent, TDateFileOptions& options);
