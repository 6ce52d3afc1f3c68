// int_range.h — the whole numbers a setting may take: the range its dialog
// allows. A value read from a settings file is held to it, since a count
// that sizes a loop or a list must never come from the file unchecked; the
// dialog's field and the record's read use the same range.
#pragma once

struct TIntRange {
    int lo = 0;
    int hi = 0;
    constexpr int Hold(int value) const { return value < lo ? lo : value > hi ? hi : value; }
    constexpr bool Holds(int value) const { return value >= lo && value <= hi; }
};
