// directory_table.h — the process's open directories, the library's global
// caller data, folder-path normalization and security handles.
// A directory number (1..125) names an open folder; a security handle packs
// the directory number, a composite bit and the security's slot.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

inline constexpr uint32_t kDirIndexed = 0x01;
inline constexpr uint32_t kDirReadOnly = 0x02;
inline constexpr uint32_t kDirEMaster = 0x04;
inline constexpr uint32_t kDirRemoveWhenEmpty = 0x08;
inline constexpr uint32_t kDirFieldFiles = 0x10;
inline constexpr uint32_t kDirEvicted = 0x20;

inline constexpr uint16_t kDriveRemovable = 0x01;
inline constexpr uint16_t kDriveFixed = 0x02;
inline constexpr uint16_t kDriveRemote = 0x04;
inline constexpr uint16_t kDriveCdRom = 0x09;
inline constexpr uint16_t kDriveRam = 0x10;

struct TDirectory {
    uint8_t number = 0;
    std::string path;          // full folder path ending in '/'
    uint32_t folder_id = 0;
    uint16_t user_slot = 0;
    uint16_t temp_counter = 0;
    uint16_t drive_kind = 0;
    uint16_t open_count = 0;
    uint32_t flags = 0;
};

// Process-wide data of the one caller of this library.
struct TCaller {
    std::string id;            // application ":" user
    int32_t instance = 0;
    std::string temp_folder;   // ends in '/'
    KXDBSecurityHandle current_security = 0;
    uint16_t temp_counter = 0;
    int directory_counter = 0;
    int folder_id_counter = 0;
    int invalid_symbol_counter = 0;
    std::string last_failed_open;  // caller id that blocked the last open
    // last failed lock
    uint8_t failed_lock_directory = 0;
    int failed_lock_type = 0;
    int failed_lock_holders = 0;
    int failed_lock_slot = 0;
};

TCaller& Caller();
std::vector<std::unique_ptr<TDirectory>>& Directories();  // in number order
TDirectory* FindDirectory(uint8_t number) noexcept;       // none when not ready
TDirectory* FindDirectoryByPath(const std::string& normalized) noexcept;

// Makes a full folder path ending in '/', resolving existing components
// without regard to case; reports the drive kind. -374, -375, -373 (missing,
// unless allow_missing).
int32_t NormalizeFolder(const std::string& path, std::string& out, uint16_t& drive_kind, bool allow_missing);
uint16_t DriveKindOf(const std::string& path) noexcept;

constexpr KXDBSecurityHandle MakeHandle(uint8_t directory, uint32_t slot, bool composite) noexcept {
    if (directory == 0 || slot < 1 || slot > 6000) return 0;
    return static_cast<KXDBSecurityHandle>((static_cast<uint32_t>(directory) << 24) | (composite ? 0x800000u : 0u) |
                                           slot);
}
constexpr uint8_t HandleDirectory(KXDBSecurityHandle h) noexcept { return static_cast<uint8_t>(static_cast<uint32_t>(h) >> 24); }
constexpr uint32_t HandleSlot(KXDBSecurityHandle h) noexcept { return static_cast<uint32_t>(h) & 0xFFFF; }
constexpr bool HandleComposite(KXDBSecurityHandle h) noexcept { return (static_cast<uint32_t>(h) & 0x800000u) != 0; }

// A new folder id, different from those of the process's open directories.
uint32_t NewFolderId() noexcept;

}  // namespace kxdb
