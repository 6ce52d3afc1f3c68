// startup_forms.cpp — see startup_forms.h.
#include "shell/base/startup_forms.h"

#include <vector>

namespace {
// Keeps the makers in a function-local list, so it exists whenever the first registration comes;
// running them leaves the list filled.
std::vector<TStartupFormMaker>& Makers() {
    static std::vector<TStartupFormMaker> makers;
    return makers;
}
}  // namespace

void AddStartupFormMaker(TStartupFormMaker maker) {
    // Calling an empty std::function throws, so none is stored.
    if (maker) Makers().push_back(std::move(maker));
}

void MakeStartupForms(IStartupHost& host) {
    for (const TStartupFormMaker& maker : Makers()) maker(host);
}

void ClearStartupFormMakers() { Makers().clear(); }
