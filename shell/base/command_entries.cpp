/*
 * Keeps commands by control name in four separate maps, so one name can have a click command, a
 * right-button command, a switch and a switch dialog side by side. The public functions only pick
 * the map; Install and Find do the work. A found pointer aims into the map: installs under other
 * names leave it valid, removing its own name does not.
 */
#include "shell/base/command_entries.h"

#include <map>

namespace {

using TEntries = std::map<std::string, std::function<void(IShellHost&)>>;

// The map is built on the first call, so an install made during another file's static
// initialization already finds it ready.
TEntries& Entries() {
    static TEntries entries;
    return entries;
}

TEntries& RightEntries() {
    static TEntries entries;
    return entries;
}

std::map<std::string, std::function<void(IShellHost&, bool)>>& Switches() {
    static std::map<std::string, std::function<void(IShellHost&, bool)>> switches;
    return switches;
}

std::map<std::string, std::function<bool(IShellHost&)>>& SwitchDialogs() {
    static std::map<std::string, std::function<bool(IShellHost&)>> dialogs;
    return dialogs;
}

// Installs or (with an empty command) removes a named entry.
template <typename F>
void Install(std::map<std::string, F>& entries, const std::string& name, F command) {
    // An empty std::function tests false and is erased, not stored, so whatever Find returns can
    // be called without a further test.
    if (command)
        entries[name] = std::move(command);
    else
        entries.erase(name);
}

template <typename F>
const F* Find(const std::map<std::string, F>& entries, const std::string& name) {
    // A lookup by find adds nothing, so asking for an unknown name leaves the map as it was.
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

}  // namespace

void InstallCommandEntry(const std::string& name, std::function<void(IShellHost&)> command) {
    Install(Entries(), name, std::move(command));
}

const std::function<void(IShellHost&)>* FindCommandEntry(const std::string& name) { return Find(Entries(), name); }

void InstallRightButtonEntry(const std::string& name, std::function<void(IShellHost&)> command) {
    Install(RightEntries(), name, std::move(command));
}

const std::function<void(IShellHost&)>* FindRightButtonEntry(const std::string& name) {
    return Find(RightEntries(), name);
}

void InstallSwitchEntry(const std::string& name, std::function<void(IShellHost&, bool down)> command) {
    Install(Switches(), name, std::move(command));
}

const std::function<void(IShellHost&, bool down)>* FindSwitchEntry(const std::string& name) {
    return Find(Switches(), name);
}

void InstallSwitchDialogEntry(const std::string& name, std::function<bool(IShellHost&)> dialog) {
    Install(SwitchDialogs(), name, std::move(dialog));
}

const std::function<bool(IShellHost&)>* FindSwitchDialogEntry(const std::string& name) {
    return Find(SwitchDialogs(), name);
}
