// rz_roll_bar.cpp — the rhythm-zone windows' roll bar.
#include "swings/ui/rz_roll_bar.h"

#include "tools/ui/roll_bar.h"

// Makes a roll bar without a close button that runs the given callback after rolling up, but not
// after unrolling or when it is empty.
QWidget* MakeRhythmZoneRollBar(QWidget* form, const QString& caption, std::function<void()> rolled_up) {
    auto* bar = new TQVRollBar(form);
    bar->SetCaption(caption);
    bar->SetShowClose(false);
    bar->OnAfterRollup = [bar, rolled_up = std::move(rolled_up)](TRollBar*) {
        if (bar->IsRolledUp() && rolled_up) rolled_up();
    };
    return bar;
}
