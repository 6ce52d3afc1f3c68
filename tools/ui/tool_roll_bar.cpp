// tool_roll_bar.cpp — see tool_roll_bar.h.
#include "tools/ui/tool_roll_bar.h"

#include "tools/ui/roll_bar.h"

TRollBar* AddToolRollBar(QWidget* form, const QString& name) {
    // The form becomes the bar's parent and deletes it, so the returned pointer is good only while
    // the form lives.
    auto* bar = new TQVRollBar(form);
    bar->setObjectName(name);
    return bar;
}

void SetRollBarCaption(TRollBar* bar, const QString& caption) {
    if (bar) bar->SetCaption(caption);
}

QString RollBarCaption(const TRollBar* bar) { return bar ? bar->Caption() : QString(); }
