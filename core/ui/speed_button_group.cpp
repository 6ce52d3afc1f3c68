// speed_button_group.cpp — see speed_button_group.h.
#include "core/ui/speed_button_group.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>

// Keeps at most one of a panel's grouped buttons down, using the buttons' own checked state as the
// record of which one it is. Of searches only the panel's direct children and creates the group
// there if none has the number, so later calls get the same object. Clicks, SetDown and AllUp all
// arrive at Toggled through the buttons' toggled signal, where the others are raised and the
// outcome is announced.
TSpeedButtonGroup* TSpeedButtonGroup::Of(QWidget* panel, int number) {
    for (auto* group : panel->findChildren<TSpeedButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
        if (group->Number() == number) return group;
    return new TSpeedButtonGroup(panel, number);
}

TSpeedButtonGroup::TSpeedButtonGroup(QWidget* panel, int number) : QObject(panel), number_(number) {}

void TSpeedButtonGroup::AddButton(QAbstractButton* button) {
    // Adding a member twice would connect it twice and announce each change twice.
    if (!button || std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) return;
    button->setCheckable(true);
    buttons_.emplace_back(button);
    connect(button, &QAbstractButton::toggled, this, [this, button](bool down) { Toggled(button, down); });
    // A button that was down before the connect sends no toggled signal, so its state is applied
    // by hand.
    if (button->isChecked()) Toggled(button, true);
}

void TSpeedButtonGroup::RemoveButton(QAbstractButton* button) {
    if (!button) return;
    disconnect(button, nullptr, this, nullptr);
    std::erase(buttons_, button);
}

std::vector<QAbstractButton*> TSpeedButtonGroup::Buttons() const {
    std::vector<QAbstractButton*> list;
    // A destroyed button leaves a null QPointer in the list, skipped here.
    for (const auto& b : buttons_)
        if (b) list.push_back(b);
    return list;
}

QAbstractButton* TSpeedButtonGroup::Down() const {
    for (const auto& b : buttons_)
        if (b && b->isChecked()) return b;
    return nullptr;
}

void TSpeedButtonGroup::SetDown(QAbstractButton* button, bool down) {
    if (button && std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end()) button->setChecked(down);
}

void TSpeedButtonGroup::AllUp() {
    for (QAbstractButton* b : Buttons()) b->setChecked(false);
}

void TSpeedButtonGroup::Toggled(QAbstractButton* button, bool down) {
    // Raising the others re-enters here. With A down and B pressed, A's toggle returns at once and
    // only DownChanged(B) goes out.
    if (raising_) return;
    if (down) {
        raising_ = true;
        for (QAbstractButton* b : Buttons())
            if (b != button) b->setChecked(false);
        raising_ = false;
    }
    emit DownChanged(Down());
}
