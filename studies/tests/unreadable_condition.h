// unreadable_condition.h — a stored condition the clause editor cannot read,
// for the tests of the windows that keep one: the price clause "41,63" an
// earlier build wrote with a decimal comma, after "close >".
#pragma once
#include "studies/formula_clauses.h"

#include <string>

namespace unreadable_condition {

inline std::string CommaPriceClauseText() {
    return clauses::EncodeBarPriceClause("close") + clauses::EncodeCompareClause(">") +
           clauses::EncodeClause(clauses::kPriceClause, "41,63", "2");
}
// What a window shows of it, and why it cannot be read.
inline constexpr const char* kCommaPriceShown = "close > 41,63";
inline constexpr const char* kCommaPriceWhy = "The price clause '41,63' is not a price.";

}  // namespace unreadable_condition
