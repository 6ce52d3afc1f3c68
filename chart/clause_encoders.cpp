// clause_encoders.cpp — the installed clause encoders.
#include "chart/clause_encoders.h"

namespace {
TClauseEncoders* installed = nullptr;
}
TClauseEncoders* InstalledClauseEncoders() { return installed; }
void InstallClauseEncoders(TClauseEncoders* encoders) { installed = encoders; }

std::string ReplaceClauseNumber(const std::string& formula, int number) {
    // The placeholder is the single character of code 19.
    const std::string value = std::to_string(number);
    std::string out;
    out.reserve(formula.size());
    for (char c : formula) {
        if (c == '\x13')
            out += value;
        else
            out += c;
    }
    return out;
}
