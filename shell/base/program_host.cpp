// program_host.cpp — see program_host.h.
#include "shell/base/program_host.h"

namespace {
IShellHost* g_host = nullptr;
}  // namespace

IShellHost* ProgramHost() { return g_host; }
void SetProgramHost(IShellHost* host) { g_host = host; }
