// tool_roll_bar.h — the roll-up caption bar of a tool window, reached
// without the roll bar's own header: that header's pixel rectangle and the
// chart panes' one share a name, so windows that also include the chart's
// headers make and caption their bar through these calls.
#pragma once
#include <QString>

class QWidget;
class TRollBar;

// A TQVRollBar on top of the form, named `name`.
TRollBar* AddToolRollBar(QWidget* form, const QString& name);
void SetRollBarCaption(TRollBar* bar, const QString& caption);
QString RollBarCaption(const TRollBar* bar);
