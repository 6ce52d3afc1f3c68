// charts_lock.cpp — see charts_lock.h.
#include "shell/base/charts_lock.h"

#include "shell/base/program_host.h"
#include "shell/base/shell_host.h"

#include <utility>

void TChartsLock::Take(IShellHost* host) {
    if (held_) return;
    if (!host) host = ProgramHost();
    if (!host) return;
    host_ = host;
    host_object_ = dynamic_cast<QObject*>(host);
    watched_ = !host_object_.isNull();
    held_ = true;
    host->LockToActiveChart(*this);
}

void TChartsLock::Release() {
    if (!std::exchange(held_, false)) return;
    IShellHost* host = std::exchange(host_, nullptr);
    // A host that is no object is the program's for as long as it is set.
    const bool alive = watched_ ? !host_object_.isNull() : host == ProgramHost();
    host_object_ = nullptr;
    if (!alive) return;
    try {
        host->UnlockCharts(*this);
    } catch (...) {
        // Let go while the window goes: nothing is left to tell.
    }
}
