// part_file_modes.h — for tests of writers whose file can hold a secret: the
// rights every temporary file of the file replacement had at its creation,
// read from its descriptor before a byte was written, under a chosen mask.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_replace.h"

namespace part_file_modes {

struct TSeen {
    std::string target_name;  // the name of the file the temporary one replaces
    mode_t mode = 0;
};

inline std::mutex& SeenMutex() {
    static std::mutex m;
    return m;
}
inline std::vector<TSeen>& SeenList() {
    static std::vector<TSeen> seen;
    return seen;
}

// The replaced file's name from a temporary name ".<name>~qvtmp.<host>.<pid>.XXXXXX".
inline std::string TargetNameOf(const std::string& temp_path) {
    const std::string name = std::filesystem::path(temp_path).filename().string();
    const size_t mark = name.rfind("~qvtmp.");
    return mark == std::string::npos || mark < 1 ? name : name.substr(1, mark - 1);
}

inline void Record(const std::string& temp_path, mode_t mode) {
    const std::lock_guard<std::mutex> lock(SeenMutex());
    SeenList().push_back({TargetNameOf(temp_path), mode});
}

// Watches from construction to destruction, with the process's mask set to
// `mask` meanwhile.
class TWatch {
public:
    explicit TWatch(mode_t mask) : old_mask_(::umask(mask)) {
        {
            const std::lock_guard<std::mutex> lock(SeenMutex());
            SeenList().clear();
        }
        previous_ = platform::SetPartFileWatch(&Record);
    }
    ~TWatch() {
        platform::SetPartFileWatch(previous_);
        ::umask(old_mask_);
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;

    std::vector<TSeen> Seen() const {
        const std::lock_guard<std::mutex> lock(SeenMutex());
        return SeenList();
    }
    // The modes at creation of the temporary files that replaced `name`.
    std::vector<mode_t> ModesOf(const std::string& name) const {
        std::vector<mode_t> out;
        for (const TSeen& s : Seen())
            if (s.target_name == name) out.push_back(s.mode);
        return out;
    }

private:
    mode_t old_mask_;
    platform::TPartFileWatch previous_ = nullptr;
};

}  // namespace part_file_modes
