/*
 * Keeps one program-wide table from control name to button maker, built on first use.
 */
#include "shell/base/button_makers.h"

#include <map>

namespace {

std::map<std::string, TButtonMaker>& Makers() {
    static std::map<std::string, TButtonMaker> makers;
    return makers;
}

}  // namespace

void InstallButtonMaker(const std::string& name, TButtonMaker maker) {
    if (maker)
        Makers()[name] = std::move(maker);
    else
        Makers().erase(name);
}

void ClearButtonMakers() { Makers().clear(); }

// Looks up with find, since operator[] would insert an empty maker whose call throws.
QToolButton* MakeInstalledButton(const std::string& name, QWidget* parent) {
    auto it = Makers().find(name);
    return it == Makers().end() ? nullptr : it->second(parent);
}
