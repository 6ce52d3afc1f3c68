// add_text_on_top.cpp — see add_text_on_top.h.
#include "shell/ui/add_text_on_top.h"

#include "shell/base/pending_forms.h"

#include <QGuiApplication>
#include <QWidget>

// Raises a visible window each time the application becomes active.
void KeepAddTextOnTop() {
    const TStartupWindow& add_text = PendingForms().AddText;
    if (!add_text.Filled()) return;
    QWidget* w = add_text();
    if (w && w->isVisible()) w->raise();
}

QMetaObject::Connection InstallKeepAddTextOnTop(QGuiApplication& app) {
    // With app as the context object, Qt drops the connection when app is destroyed, even if the
    // caller ignores the returned handle.
    return QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) KeepAddTextOnTop();
    });
}
