// day_levels_forms.h — "Previous Day Levels" and "Daily Pivot Levels": the
// settings of the previous day's lines and of the daily pivot levels in
// QvDesk.Ini. Each shows the section's values; OK writes every key, Cancel
// writes nothing. The right mouse button on the main window's "PDL" and
// "DPL" buttons opens them (InstallDayLevelsForms, from RegisterToolsWindows).
#pragma once
#include "chart/day_levels.h"

#include <QDialog>

class QCheckBox;
class TWin95ColorButton;

class TDayLevelsForm : public QDialog {
    Q_OBJECT
public:
    // `level_captions` name the section's four levels in the order of its
    // keys; "Help" opens `help_context`.
    TDayLevelsForm(const TDayLevelKeys& keys, const QString& title, const char* const level_captions[4],
                   int help_context, QWidget* parent = nullptr);
    // The values shown now; OK writes them.
    TDayLevelSettings Settings() const;

protected:
    void done(int result) override;

private:
    const TDayLevelKeys& keys_;
    QCheckBox* labels_ = nullptr;
    QCheckBox* levels_[4] = {};
    QCheckBox* thick_ = nullptr;
    TWin95ColorButton* color_ = nullptr;
};

// Shows "Previous Day Levels" or "Daily Pivot Levels" modally over `owner`;
// true when it closed with OK.
bool RunPreviousDayLevelsForm(QWidget* owner);
bool RunDailyPivotLevelsForm(QWidget* owner);

void InstallDayLevelsForms();
