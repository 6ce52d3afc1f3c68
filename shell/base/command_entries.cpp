#include "shell/base/command_entries.h"

#include <map>

namespace {

std::map<std::string, std::function<void(IShellHost&)>>& Entries() {
    static std::map<std::string, std::function<void(IShellHost&)>> entries;
    return entries;
}

}  // namespace

void InstallCommandEntry(const std::string& name, std::function<void(IShellHost&)> command) {
    if (command)
        Entries()[name] = std::move(command);
    else
        Entries().erase(name);
}

const std::function<void(IShellHost&)>* FindCommandEntry(const std::string& name) {
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : &it->second;
}
