// clause_decode_fuzz.cpp — any bytes as a clause text (a stored formula's
// syntaxFormula). Reading it gives the formula and display texts or an
// error, nothing crashes however the clauses are cut short, nested or
// filled; and a text that reads is the same formula when the clause editor
// writes it back (the editor opened and left with OK), and that written text
// is written back unchanged.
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
        const std::string written = list.GetClauseText();
        const clauses::TDecodedClauses again = clauses::DecodeClauseText(written);
        if (!again.error.empty() || again.formula != decoded.formula) __builtin_trap();
        clauses::TClauseList reread;
        reread.SetClauseText(written);
        if (reread.GetClauseText() != written) __builtin_trap();
    }
    (void)clauses::ReplaceClauseNumber(text, 42);
    return 0;
}
