// clause_encoders.cpp — the installed clause encoders.
#include "chart/clause_encoders.h"

namespace {
TClauseEncoders* installed = nullptr;
}
TClauseEncoders* InstalledClauseEncoders() { return installed; }
void InstallClauseEncoders(TClauseEncoders* encoders) { installed = encoders; }
