// add_text_on_top.h — the application's activation hook: the "Add Text"
// window, which the user types into while working in a chart, stays above
// the program's other windows whenever the program comes back to the front.
#pragma once
#include <QMetaObject>

class QGuiApplication;

// When the "Add Text" window exists and is visible, raises it above the
// other windows without activating, moving or sizing it. Until the window's
// subsystem provides it, does nothing (silently: it runs on every activation).
void KeepAddTextOnTop();

// Runs KeepAddTextOnTop each time the application becomes active; the
// connection lets a caller remove the hook again.
QMetaObject::Connection InstallKeepAddTextOnTop(QGuiApplication& app);
