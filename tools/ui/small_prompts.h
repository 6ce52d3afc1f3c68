// small_prompts.h — the small windows that other parts show for one question
// or one job: the chart's notes, the whole-number prompt, the progress window
// while a workspace opens, and the keyboard shortcut list. Each is made by its
// caller, shown (modally, but for the progress window) and freed.
#pragma once
#include "shell/base/shell_prompts.h"

#include <QDialog>
#include <QWidget>

#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class TChartChildWindow;

// "Notes": a memo with the focus, "OK", "Cancel", "Clear" and "Help".
class TNotesForm : public QDialog {
    Q_OBJECT
public:
    explicit TNotesForm(QWidget* parent = nullptr);
    std::string GetNotes() const;
    void SetNotes(const std::string& notes);

private:
    QPlainTextEdit* memo_ = nullptr;
};

// Edits the chart window's notes: OK stores them (the "N" mark follows);
// either way the window counts as changed.
void EditChartNotes(TChartChildWindow& window);

// A prompt for one whole number in a spin field; "Enter" until the caller
// names it.
class TGetIntegerForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetIntegerForm(QWidget* parent = nullptr);
    // Sets caption, prompt, range and value and shows the prompt modally.
    int Execute(const std::string& caption, const std::string& prompt, int maximum, int minimum, int value);
    int GetValue() const;

private:
    QLabel* prompt_ = nullptr;
    QSpinBox* spin_ = nullptr;
};

// "Loading...": a borderless window on top with a smooth bar of 0 to 100.
class TprogressForm : public QWidget, public IProgressWindow {
    Q_OBJECT
public:
    explicit TprogressForm(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    void SetMax(int count) override;
    void StepIt() override;
    QProgressBar* Bar() const { return bar_; }

private:
    QProgressBar* bar_ = nullptr;
};

// "Keyboard Shortcut Keys": the list in a read-only memo and "Close".
class TfrmKeyShortcuts : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKeyShortcuts(QWidget* parent = nullptr);
};
