// bar_stages.h — the stages that read high, low and close together: typical
// and mid price, true range, the directional lines, stochastic %K and the
// commodity channel index. Conventions as in stages.h.
#pragma once
#include "libs/indicators/m_array.h"

namespace indicalc {

// The high, low and close series of the bar-set exports, all of length n.
struct MktBars {
    const MArray& high;
    const MArray& low;
    const MArray& close;
    Idx Count() const;
};

// (high + low + close) / 3 from start.
void TypicalPrice(const MktBars& bars, MArray& y, Idx start);
// (a + b) / 2 from start.
void MidPrice(const MArray& a, const MArray& b, MArray& y, Idx start);
// |high - low| at start, then the largest reach from the previous close.
void TrueRange(const MktBars& bars, MArray& y, Idx start);
// Plus and minus directional lines of period p, written from start + p.
int DirectionalStage(const MktBars& bars, MArray& plus_line, MArray& minus_line, Idx p, Idx start);
// 100 * (close - lowest low) / (highest high - lowest low) from start + L - 1.
int StochasticK(const MktBars& bars, MArray& y, Idx L, Idx start);
// Commodity channel index of period p (at least 3); zeroes y[0 .. p-1].
int ChannelIndex(const MktBars& bars, MArray& y, Idx p, Idx start);

}  // namespace indicalc
