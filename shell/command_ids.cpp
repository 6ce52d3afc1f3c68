// command_ids.cpp — the object names behind the command ids.
#include "shell/command_ids.h"

#include <array>

namespace {

// Translates command ids to control names and back through one table, expanded from the same list
// as the enum, so an id's numeric value is its index here.
constexpr std::array<std::string_view, kCommandCount> kNames = {
    "",
#define QV_COMMAND_NAME(name) #name,
    QV_COMMAND_IDS(QV_COMMAND_NAME)
#undef QV_COMMAND_NAME
};

}  // namespace

std::string_view CommandName(TCommandId id) {
    const auto i = static_cast<std::size_t>(id);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<TCommandId> CommandFromName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Starts at 1 to skip the kNone slot; the comparison is case-sensitive, so "file1" finds
    // nothing.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TCommandId>(i);
    return std::nullopt;
}
