// tool_option_dialogs.h — the drawing tools' option dialogs as the tool
// buttons open them with the right mouse button. Each dialog installs itself
// under its caption ("Type of Trend Line", ...); the button shows it modally
// and only OK lets the button start its tool. A dialog nobody installed logs
// "<caption> is not built yet" and counts as not OK.
#pragma once
#include <functional>
#include <string>

class QWidget;

// Shows the dialog modally over the owner; true when it closed with OK.
using TToolOptionDialog = std::function<bool(QWidget* owner)>;

// Replaces the dialog of a caption (an empty one removes it).
void InstallToolOptionDialog(const std::string& caption, TToolOptionDialog dialog);
// Runs the dialog of a caption; true for OK.
bool RunToolOptionDialog(const std::string& caption, QWidget* owner);
