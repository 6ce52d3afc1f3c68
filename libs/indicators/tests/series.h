// series.h — helpers for the indicator tests: series prefilled with a
// sentinel, so that an element a call must not touch is seen to keep it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace indicalc_test {

using Series = std::vector<float>;

// What the caller left in an element; no computation here produces it.
constexpr float U = -999.0f;

inline Series Untouched(std::size_t n) { return Series(n, U); }

// Element by element: within `tolerance` when it is above 0, else within
// four units in the last place (a float result computed the same way).
inline void ExpectSeries(const Series& actual, const Series& expected, const std::string& what,
                         double tolerance = 0.0) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (tolerance > 0.0)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", element " << i;
        else
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << ", element " << i;
    }
}

inline float F(double v) { return static_cast<float>(v); }

}  // namespace indicalc_test
