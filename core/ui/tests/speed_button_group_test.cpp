/*
 * Checks, through simulated mouse clicks and direct calls, that a button group holds at most one
 * button down and can have none down. The fixture puts three buttons in group 34 and one in group
 * 2 on the same panel, and records what group 34 reports through DownChanged.
 */
#include "core/ui/speed_button_group.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace {

class SpeedButtons : public ::testing::Test, protected TTestBase {
protected:
    SpeedButtons() {
        for (int i = 0; i < 3; ++i) {
            buttons_.push_back(new QToolButton(&panel_));
            // The three buttons share a group only because the same panel and number give back the
            // same object on each pass.
            TSpeedButtonGroup::Of(&panel_, 34)->AddButton(buttons_.back());
        }
        other_ = new QToolButton(&panel_);
        TSpeedButtonGroup::Of(&panel_, 2)->AddButton(other_);
        group_ = TSpeedButtonGroup::Of(&panel_, 34);
        QObject::connect(group_, &TSpeedButtonGroup::DownChanged, [this](QAbstractButton* b) { changes_.push_back(b); });
        panel_.show();
    }
    void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // As their parent, the panel deletes the buttons, so the raw pointers below are not freed
    // here.
    QWidget panel_;
    std::vector<QToolButton*> buttons_;
    QToolButton* other_ = nullptr;
    TSpeedButtonGroup* group_ = nullptr;
    std::vector<QAbstractButton*> changes_;
};

TEST_F(SpeedButtons, PressingOneRaisesTheOtherAndASecondClickReleasesIt) {
    EXPECT_EQ(group_->Buttons().size(), 3u) << "the panel keeps one group per number";
    EXPECT_EQ(group_->Down(), nullptr);

    Click(buttons_[0]);
    EXPECT_TRUE(buttons_[0]->isChecked());
    Click(other_);
    EXPECT_TRUE(buttons_[0]->isChecked()) << "another group's button leaves this one down";
    EXPECT_TRUE(other_->isChecked());

    Click(buttons_[1]);
    EXPECT_FALSE(buttons_[0]->isChecked());
    EXPECT_TRUE(buttons_[1]->isChecked());
    EXPECT_EQ(group_->Down(), buttons_[1]);

    Click(buttons_[1]);
    EXPECT_FALSE(buttons_[1]->isChecked());
    EXPECT_EQ(group_->Down(), nullptr) << "all up";

    // Moving from button 0 to 1 reports only the new one, and releasing 1 reports null. The click
    // on other_ adds nothing, since only group 34 is connected.
    const std::vector<QAbstractButton*> want{buttons_[0], buttons_[1], nullptr};
    EXPECT_EQ(changes_, want) << "one change told per click";
}

TEST_F(SpeedButtons, SettingDownByCodeKeepsOneDown) {
    group_->SetDown(buttons_[2], true);
    group_->SetDown(buttons_[0], true);
    EXPECT_EQ(group_->Down(), buttons_[0]);
    EXPECT_FALSE(buttons_[2]->isChecked());
    group_->SetDown(other_, false);  // not a member: nothing happens
    EXPECT_TRUE(other_->isCheckable());
    group_->AllUp();
    EXPECT_EQ(group_->Down(), nullptr);

    // Deleting a child also takes it off the panel, so it is not deleted twice; buttons_[0]
    // dangles from here on.
    delete buttons_[0];  // a button that goes leaves the group
    EXPECT_EQ(group_->Buttons().size(), 2u);
}

}  // namespace
