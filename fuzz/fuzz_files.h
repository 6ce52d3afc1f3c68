// fuzz_files.h — what the fuzz targets of file readers share: a folder of the
// process's own under the temporary folder, the files of one input written
// into it, and whole files read back for the resave checks.
// An input holding several files: for every file but the last, a 16-bit
// little-endian length and that many bytes; the last file takes the rest.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fuzz {

namespace fs = std::filesystem;

// The `count` files of one input, in order.
inline std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> files;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t length = size - at;
        if (i + 1 < count) {
            length = 0;
            if (size - at >= 2) {
                length = data[at] | (data[at + 1] << 8);
                at += 2;
            }
            length = std::min(length, size - at);
        }
        files.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return files;
}

class Folder {
public:
    explicit Folder(const char* target)
        : root_(fs::temp_directory_path() / (std::string("qvfuzz_") + target + "_" + std::to_string(getpid()))) {
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::create_directories(root_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& Root() const { return root_; }
    std::string Path(const std::string& sub = "") const { return sub.empty() ? root_.string() : (root_ / sub).string(); }

    // Writes the input's chunks to the files named, relative to the folder.
    void WriteFiles(const uint8_t* data, size_t size, const std::vector<std::string>& names) const {
        const std::vector<std::string> files = SplitInput(data, size, names.size());
        for (size_t i = 0; i < names.size(); ++i) WriteFile(names[i], files[i]);
    }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        const fs::path path = root_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The file's bytes; empty when it is missing.
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Remove(const std::string& name) const {
        std::error_code ec;
        fs::remove_all(root_ / name, ec);
    }

private:
    fs::path root_;
};

// A broken promise of a reader: stops the fuzzer with the input kept.
inline void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzz
