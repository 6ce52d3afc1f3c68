// program_path.h — where the running program lives and the system's own
// folders (temporary, per-user data and configuration), as the programs
// need them to find their base folder and their work files.
#pragma once
#include <filesystem>

namespace platform {

// The full path of the running program's file; empty when the system does not tell.
std::filesystem::path ProgramFile();

// The system's temporary folder: $TMPDIR when it names a folder, else /tmp.
std::filesystem::path TempFolder();

// The user's home folder ($HOME, else the password entry); empty when unknown.
std::filesystem::path HomeFolder();

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share) and
// configuration folder ($XDG_CONFIG_HOME, else ~/.config). Empty when neither
// the variable nor a home folder is known.
std::filesystem::path UserDataFolder();
std::filesystem::path UserConfigFolder();

// The per-user runtime folder for lock files ($XDG_RUNTIME_DIR, else a private
// folder under the temporary folder, created with mode 0700). Empty when no
// folder owned by the user can be had.
std::filesystem::path RuntimeFolder();

}  // namespace platform
