// live_option_forms.h — the small dialogs that keep the live-data options in
// QV.INI: "eSignal" (the feed's time-out and its polling pace), "Quote.Com"
// (how long to wait for the quote collector's bars), "Default Template" (the
// template new live charts get) and "Auto Update Options" (the period of a
// chart window's automatic update). Each writes its keys only on OK.
// InstallLiveDataForms puts them, and the two workspace builders, where the
// main window's commands and the chart window's auto-update button find them.
#pragma once
#include <QDialog>

#include <functional>
#include <vector>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

class TESignalSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TESignalSettingsForm(QWidget* parent = nullptr);

private:
    void Save();
    QLineEdit* user_;
    QLineEdit* password_;
    QSpinBox* timeout_;
    QSpinBox* cpu_;
    QSpinBox* slice_;
};

class TQuoteComlSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuoteComlSettingsForm(QWidget* parent = nullptr);

private:
    void SetValues(int min_bars_percent, int max_attempts, int delay, int max_attempts_for_request);
    void Save();
    QSpinBox* min_bars_;
    QSpinBox* attempts_;
    QSpinBox* delay_;
    QSpinBox* request_attempts_;
};

class TDefaultTemplateForm : public QDialog {
    Q_OBJECT
public:
    explicit TDefaultTemplateForm(QWidget* parent = nullptr);

private:
    void Save();
    QListWidget* files_;
    QLineEdit* name_;
};

class TAutoUpdateOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutoUpdateOptionsForm(QWidget* parent = nullptr);

private:
    void Save();
    QSpinBox* frequency_;
    QComboBox* unit_;
    int stored_interval_ = 1;
};

// The template files (*.tpl) of the templates folder, by name.
std::vector<std::string> TemplateFileNames();

// Fills the live-data settings entries, the "Default Template" and "Auto
// Update Options" slots and the two "Build Workspaces from ..." commands;
// `choose_group` shows the workspace dialog in its group-picking mode and
// answers the chosen folder, or empty.
void InstallLiveDataForms(std::function<std::string()> choose_group);
