// log_form.h — the log window: one per program, where every part's errors,
// notices and debug traces appear as coloured, time-stamped lines. It is the
// program's TLog once installed. There is no log file: the lines live only
// here, and the window is cleared whole when it holds more than 500 lines.
// It opens over the main window, clear of the buttons of any dialog up.
#pragma once
#include "core/log.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QTextEdit;
class QToolButton;

class TLogForm : public QWidget, public TLog {
    Q_OBJECT
public:
    // Debug mode is on when one of `arguments` after the program's name is
    // "DEBUG" in any case; the stay-on-top state comes from QV.INI [log] stayOnTop.
    explicit TLogForm(const QStringList& arguments, QWidget* parent = nullptr);
    // As above with the application's own arguments.
    explicit TLogForm(QWidget* parent = nullptr);

    void AddLine(int level, std::string_view text, bool show) override;

    int LineCount() const;
    bool StaysOnTop() const { return stay_on_top_; }

    // The window's commands, reachable for keys and menus.
    QAction ClearLogAction{"Clear Log"};
    QAction CopyAction{"Copy to clipboard"};

public slots:
    void ClearLogActionExecute();
    void CopyActionExecute();
    void CloseButtonClick();
    void PinButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    // The newest line in sight, whole: lines wrap at the window's edge.
    void ShowNewestLine();
    void UpdateActions();
    void ApplyStayOnTop();

    QTextEdit* log_text_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QToolButton* pin_button_ = nullptr;
    bool stay_on_top_ = true;
};
