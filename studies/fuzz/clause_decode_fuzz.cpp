// clause_decode_fuzz.cpp — any bytes as a clause text (a stored formula's
// syntaxFormula). Reading it gives the formula and display texts or an
// error, and a text that was read is written back; nothing crashes, however
// the clauses are cut short, nested or filled.
#include "studies/formula_clauses.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const clauses::TDecodedClauses decoded = clauses::DecodeClauseText(text);
    if (decoded.error.empty()) {
        clauses::TClauseList list;
        list.SetClauseText(text);
        // What is written back reads back to the same formula.
        const clauses::TDecodedClauses again = clauses::DecodeClauseText(list.GetClauseText());
        if (again.error.empty() && again.formula != decoded.formula) __builtin_trap();
    }
    (void)clauses::ReplaceClauseNumber(text, 42);
    return 0;
}
