// rz_roll_bar.h — the roll-up caption bar of the rhythm-zone windows, made
// apart from the chart's headers (the roll bar's layout and the chart's
// scale each declare a pixel rectangle of their own).
#pragma once
#include <QString>

#include <functional>

class QWidget;

// The tool windows' roll bar on `form` with the caption and no close button;
// `rolled_up` runs after the window rolled up.
QWidget* MakeRhythmZoneRollBar(QWidget* form, const QString& caption, std::function<void()> rolled_up);
