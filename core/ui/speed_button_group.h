// speed_button_group.h — tool buttons of one panel that share a group number:
// at most one of them is down, pressing one raises the one that was down, and
// a second click on the down button raises it too, so the group may be all up
// (the windowing library's exclusive button group never lets that happen).
// A group belongs to its panel: Of(panel, number) finds or makes it there.
#pragma once
#include <QObject>
#include <QPointer>

#include <vector>

class QAbstractButton;
class QWidget;

class TSpeedButtonGroup : public QObject {
    Q_OBJECT
public:
    // The group `number` of `panel`, made (and owned by the panel) on first use.
    static TSpeedButtonGroup* Of(QWidget* panel, int number);

    TSpeedButtonGroup(QWidget* panel, int number);

    int Number() const { return number_; }
    // Makes the button checkable and a member; a button already down raises the others.
    void AddButton(QAbstractButton* button);
    void RemoveButton(QAbstractButton* button);
    std::vector<QAbstractButton*> Buttons() const;
    // The button that is down, nullptr when all are up.
    QAbstractButton* Down() const;
    // Puts the button down (raising the others) or up, as a click would leave it.
    void SetDown(QAbstractButton* button, bool down);
    // Raises every button.
    void AllUp();

signals:
    // After any change: the button now down, nullptr when the group is all up.
    void DownChanged(QAbstractButton* down);

private:
    void Toggled(QAbstractButton* button, bool down);

    int number_;
    std::vector<QPointer<QAbstractButton>> buttons_;
    bool raising_ = false;  // raising the others: one change, one signal
};
