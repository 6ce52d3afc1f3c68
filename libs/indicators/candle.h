// candle.h — candle classes of each bar and the six candle patterns.
// Every bar of the set is classified first (colour, body, upper and lower
// shadow, against the average body of all bars), then the patterns are
// tested on the classes.
#pragma once
#include "libs/indicators/m_array.h"

#include <cstdint>
#include <memory>

namespace indicalc {

struct Candle {
    std::uint8_t colour;   // 1 falling (open > close), 2 rising, 0 unchanged
    std::uint8_t body;     // 1 long, 3 ordinary, 0 small
    std::uint8_t upper;    // shadow classes: 1 long, 2 medium, 3 short
    std::uint8_t lower;
};
static_assert(sizeof(Candle) == 4);

class CandleBars {
public:
    // Throws TStageFailure when there is no memory for the classes.
    CandleBars(const MArray& open, const MArray& high, const MArray& low, const MArray& close);

    // Classifies every bar; x, y, z are the long-shadow, medium-shadow and
    // small-body fractions.
    void Classify(float x, float y, float z);
    // Whether the pattern of `kind` (0-5) holds at bar i.
    bool Matches(int kind, Idx i) const;
    Idx Count() const { return count_; }
    const Candle& At(Idx i) const { return candles_[i]; }

private:
    const MArray& open_;
    const MArray& high_;
    const MArray& low_;
    const MArray& close_;
    Idx count_;
    std::unique_ptr<Candle[]> candles_;
};

// The number of candle pattern kinds.
constexpr int kCandleKinds = 6;

}  // namespace indicalc
