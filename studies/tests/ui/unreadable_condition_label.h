// unreadable_condition_label.h — whether a window's clause editor tells a
// condition it cannot read: the label shown, its text from `shown` on, and
// `why` in it.
#pragma once
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace unreadable_condition {

inline ::testing::AssertionResult TellsUnreadable(const QWidget* window, const std::string& shown,
                                                  const std::string& why) {
    const auto* told = window->findChild<QLabel*>("UnreadableConditionLabel");
    if (!told) return ::testing::AssertionFailure() << "no UnreadableConditionLabel";
    const std::string text = told->text().toStdString();
    if (!told->isVisible()) return ::testing::AssertionFailure() << "the label is hidden: " << text;
    if (text.rfind(shown, 0) != 0 || text.find(why) == std::string::npos)
        return ::testing::AssertionFailure() << "the label says: " << text;
    return ::testing::AssertionSuccess();
}

}  // namespace unreadable_condition
