// undo_manager.cpp — see undo_manager.h.
#include "shell/base/undo_manager.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolderPrefix = "QVUndo-";

fs::path TempFolder(const fs::path& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    fs::path t = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : t;
}

bool ProcessRunning(pid_t pid) {
    if (pid <= 0) return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

fs::path UndoFolder(const fs::path& temp_folder) {
    return TempFolder(temp_folder) / (std::string(kFolderPrefix) + std::to_string(::getpid()));
}

TUndoManager::TUndoManager(const fs::path& temp_folder) {
    // The stem carries the creation time's digits and a sequence number, so
    // windows created within the same second still have copies of their own.
    static std::atomic<int> sequence{0};
    const fs::path folder = UndoFolder(temp_folder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::time_t now = std::time(nullptr);
    char digits[32] = {};
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(digits, sizeof digits, "%m%d%Y%H%M%S", &tm);
    stem_ = (folder / ("QV" + std::string(digits) + "-" + std::to_string(++sequence) + "Undo")).string();
}

std::string TUndoManager::FileName(int number) const { return stem_ + std::to_string(number) + ".~#~"; }

std::string TUndoManager::NextFile() { return FileName(count_++); }

std::string TUndoManager::PreviousFile() {
    if (count_ <= 0) return {};
    return FileName(--count_);
}

void DeleteUndoFiles(const fs::path& temp_folder) {
    std::error_code ec;
    const fs::path temp = TempFolder(temp_folder);
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        const std::string pid_text = name.substr(kFolderPrefix.size());
        if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
        if (pid != ::getpid() && ProcessRunning(pid)) continue;
        // Only our own folders, never through a link.
        std::error_code sec;
        if (!fs::is_symlink(it->symlink_status(sec)) && it->is_directory(sec)) fs::remove_all(it->path(), sec);
    }
}
