// clause_encoders.cpp — the installed clause encoders.
#include "chart/clause_encoders.h"

namespace {
TClauseEncoders* installed = nullptr;
}
TClauseEncoders* InstalledClauseEncoders() { return installed; }
void InstallClauseEncoders(TClauseEncoders* encoders) { installed = encoders; }

std::string ReplaceClauseNumber(const std::string& formula, int number) {
    static const std::string placeholder = "#19";
    const std::string value = std::to_string(number);
    std::string out;
    out.reserve(formula.size());
    size_t from = 0;
    for (size_t at = formula.find(placeholder); at != std::string::npos; at = formula.find(placeholder, from)) {
        out.append(formula, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    out.append(formula, from, std::string::npos);
    return out;
}
