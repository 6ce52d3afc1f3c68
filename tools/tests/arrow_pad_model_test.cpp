// The arrow pad's repeat on a clock of the test's own: one move at once, the
// next after 500 ms, then one every 90 ms; releasing stops it.
#include "tools/arrow_repeat.h"
#include "tools/key_shortcut_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A one-shot timer on a clock the test advances.
class TFakeClockTimer : public TRepeatTimer {
public:
    // Only one deadline is held, counted from the test clock, so a second Start before the first
    // one fires simply replaces it.
    void Start(int ms) override { due_ = now_ + ms; }
    void Stop() override { due_ = -1; }
    // Steps from deadline to deadline instead of jumping to the end, so a timer re-armed inside
    // Tick counts from the moment it fired and can fire again within the same call. The deadline
    // is cleared before Tick because clearing it afterwards would wipe out that re-arm. One
    // falling exactly on the end still fires.
    void Advance(int ms, TArrowRepeat& repeat) {
        const long end = now_ + ms;
        while (due_ >= 0 && due_ <= end) {
            now_ = due_;
            due_ = -1;
            repeat.Tick();
        }
        now_ = end;
    }
    // A negative due_ means the timer is not armed; 0 is a valid deadline because the clock starts
    // there.
    long now_ = 0, due_ = -1;
};

TEST(ArrowRepeat, MovesAtOnceThenAfterHalfASecondThenEvery90Ms) {
    TFakeClockTimer timer;
    std::vector<long> moves;
    TArrowRepeat repeat(timer, [&](TArrowDirection d) {
        EXPECT_EQ(d, TArrowDirection::kUp);
        moves.push_back(timer.now_);
    });
    repeat.Press(TArrowDirection::kUp);
    EXPECT_EQ(moves, (std::vector<long>{0}));
    timer.Advance(499, repeat);
    EXPECT_EQ(moves.size(), 1u);
    timer.Advance(1, repeat);
    EXPECT_EQ(moves, (std::vector<long>{0, 500}));
    timer.Advance(1000 - 500, repeat);   // to one second: 590, 680, ..., 950
    EXPECT_EQ(moves, (std::vector<long>{0, 500, 590, 680, 770, 860, 950}));
    // From 950 the next moves fall at 1040, 1130 and so on up to 1940; the one at 2030 lies past
    // the end at 2000, which leaves eleven.
    timer.Advance(1000, repeat);         // about eleven a second
    EXPECT_EQ(moves.size(), 7u + 11u);
    repeat.Release();
    EXPECT_EQ(repeat.Held(), TArrowDirection::kNone);
    timer.Advance(5000, repeat);
    EXPECT_EQ(moves.size(), 18u);
}

TEST(ArrowRepeat, AMoveThatReleasesStopsTheRepeat) {
    TFakeClockTimer timer;
    int moves = 0;
    // The callback needs the repeat it is handed to, so it goes through a pointer that must be set
    // before Press, which already makes the first move.
    TArrowRepeat* self = nullptr;
    TArrowRepeat repeat(timer, [&](TArrowDirection) {
        if (++moves == 3) self->Release();   // the selection reached its limit
    });
    self = &repeat;
    repeat.Press(TArrowDirection::kLeft);
    // Moves come at 0, 500 and 590. The third releases from inside Tick, so the timer must not be
    // armed again once the callback returns.
    timer.Advance(10000, repeat);
    EXPECT_EQ(moves, 3);
    repeat.Press(TArrowDirection::kNone);
    EXPECT_EQ(moves, 3);
}

TEST(KeyShortcutList, HeadingPaddingAndLines) {
    const auto lines = KeyShortcutLines();
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Press this key(s)    To do this");
    EXPECT_EQ(lines[1].find_first_not_of('-'), std::string::npos);
    EXPECT_EQ(lines[2], "[+]                  Show more bars");
    EXPECT_EQ(lines[3], "[-]                  Show fewer bars");
    EXPECT_EQ(lines[4], "");
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("[Shift]+[Right arrow]Move marker to right by pivot"));   // exactly 21: no blank left
    EXPECT_TRUE(has("[Ctrl]+[T]           Toggle time studies visible"));
    EXPECT_TRUE(has("[                    Keeps bars to right of marker"));
    EXPECT_EQ(lines.back(), "[Shift]+[PgDn]       Previous chart in workspace");
    size_t blanks = 0, widest = 0;
    for (const auto& l : lines) {
        blanks += l.empty();
        widest = std::max(widest, l.size());
        // Keys fill a column of 21 characters, so any longer line has a description after them.
        if (!l.empty() && l != lines[0] && l != lines[1]) {
            EXPECT_GT(l.size(), 21u) << l;
        }
    }
    EXPECT_EQ(blanks, 19u);   // twenty groups
    EXPECT_EQ(lines[1].size(), widest);
    EXPECT_EQ(KeyShortcutText().substr(0, 32), "Press this key(s)    To do this\n");
}

}  // namespace
