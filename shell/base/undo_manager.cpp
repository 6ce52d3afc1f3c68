// undo_manager.cpp — see undo_manager.h.
#include "shell/base/undo_manager.h"

#include "core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Gives each window numbered file names inside a folder named after the process, and sweeps away
// folders whose process is gone. The constructor gets the folder and fixes a stem; NextFile and
// PreviousFile then move a counter over that stem like a stack. Only names are handed out here, so
// writing and reading the copies is the caller's work. An empty stem means no folder was had, and
// no copy is counted.
constexpr std::string_view kFolderPrefix = "QVUndo-";

fs::path UserFolder(const fs::path& given) { return given.empty() ? fs::path(UserTempFolder()) : given; }

// The process number of an undo folder's name: exactly the prefix and the
// number as this program writes it (no sign, no leading zero, no overflow).
std::optional<pid_t> FolderProcess(std::string_view name) {
    if (name.substr(0, kFolderPrefix.size()) != kFolderPrefix) return std::nullopt;
    const std::string_view digits = name.substr(kFolderPrefix.size());
    // Refusing a leading zero also keeps out process 0, which kill would take as the caller's
    // whole process group.
    if (digits.empty() || digits.front() < '1' || digits.front() > '9') return std::nullopt;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // Parsing stops at the first non-digit, so "12x" yields 12 with end short of the string and is
    // refused.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process exists but may
// not be signalled.
bool ProcessRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

fs::path UndoFolder(const fs::path& user_folder) {
    const fs::path user = UserFolder(user_folder);
    if (user.empty()) return {};
    const fs::path folder = user / (std::string(kFolderPrefix) + std::to_string(::getpid()));
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is ignored because an existing folder fails it too; this check decides.
    return IsOwnFolder(folder.string()) ? folder : fs::path();
}

TUndoManager::TUndoManager(const fs::path& user_folder) {
    const fs::path folder = UndoFolder(user_folder);
    if (folder.empty()) return;
    // The stem carries the creation time's digits and a sequence number, so
    // windows created within the same second still have copies of their own.
    static std::atomic<int> sequence{0};
    std::time_t now = std::time(nullptr);
    char digits[32] = {};
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(digits, sizeof digits, "%m%d%Y%H%M%S", &tm);
    stem_ = (folder / ("QV" + std::string(digits) + "-" + std::to_string(++sequence) + "Undo")).string();
}

std::string TUndoManager::FileName(int number) const {
    return stem_.empty() ? std::string() : stem_ + std::to_string(number) + ".~#~";
}

std::string TUndoManager::NextFile() {
    if (stem_.empty()) return {};
    // From a count of 0 this names copy 0 and leaves 1; PreviousFile then names copy 0 again and
    // leaves 0.
    return FileName(count_++);
}

std::string TUndoManager::PreviousFile() {
    if (count_ <= 0) return {};
    return FileName(--count_);
}

void DeleteUndoFiles(const fs::path& user_folder) {
    const fs::path user = UserFolder(user_folder);
    if (user.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(user, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<pid_t> pid = FolderProcess(it->path().filename().native());
        if (!pid || *pid == ::getpid() || ProcessRunning(*pid)) continue;
        if (!IsOwnFolder(it->path().string())) continue;
        std::error_code remove_ec;
        fs::remove_all(it->path(), remove_ec);
    }
}
