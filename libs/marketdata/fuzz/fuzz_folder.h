// fuzz_folder.h — turns one fuzz input into the files of a vendor folder and
// drives the library's exports over them, as a caller would: list the items,
// open each (and a few fixed names), read every bar, close.
// Input layout: for every file but the last, a 16-bit little-endian length and
// that many bytes; the last file takes the rest.
#pragma once
#include "libs/marketdata/quotelink4.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

class Folder {
public:
    explicit Folder(const char* target)
        : root_(fs::temp_directory_path() / (std::string("ql4_") + target + "_" + std::to_string(getpid()))) {
        fs::create_directories(root_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Path(const std::string& sub = "") const { return sub.empty() ? root_.string() : (root_ / sub).string(); }

    // Writes the input's chunks to the files named, relative to the folder.
    void WriteFiles(const uint8_t* data, size_t size, const std::vector<std::string>& names) const {
        size_t at = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            size_t length = size - at;
            if (i + 1 < names.size()) {
                length = 0;
                if (size - at >= 2) {
                    length = data[at] | (data[at + 1] << 8);
                    at += 2;
                }
                length = std::min(length, size - at);
            }
            const fs::path path = root_ / names[i];
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(length));
            at += length;
        }
    }

private:
    fs::path root_;
};

inline std::vector<std::string>& ListedNames() {
    static std::vector<std::string> names;
    return names;
}

inline uint8_t CollectName(const char*, const char* item) {
    if (ListedNames().size() < 8) ListedNames().push_back(item);
    return 1;
}

// Opens one item and reads all its bars (at most a bound, so a hostile count
// cannot make one input run for long).
inline void ReadItem(const char* type, const std::string& folder, const std::string& name) {
    MktFileInfo info{};
    const int32_t count = MktFileOpen(type, folder.c_str(), name.c_str(), &info);
    MktBarRec bar{};
    for (int i = 0; count > 0 && i < 200000 && MktReadBar(&bar); ++i) {
    }
    MktFileClose();
}

// Lists the folder, then opens every listed item and the fixed names.
inline void Exercise(const char* type, const std::string& folder, const std::vector<std::string>& names) {
    ListedNames().clear();
    MktGetItemList(type, folder.c_str(), CollectName);
    std::vector<std::string> all = ListedNames();
    all.insert(all.end(), names.begin(), names.end());
    for (const std::string& name : all) ReadItem(type, folder, name);
}

}  // namespace fuzz
