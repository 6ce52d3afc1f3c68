// program_host.cpp — see program_host.h.
#include "shell/base/program_host.h"

namespace {
// Holds a plain pointer without owning the host; setting null clears it.
IShellHost* g_program_host = nullptr;
}  // namespace

IShellHost* ProgramHost() { return g_program_host; }
void SetProgramHost(IShellHost* host) { g_program_host = host; }
