// library_loader.h — loading a shared library by the name the programs use
// ("tmtick32.dll", "Relaybox.dll") and finding its functions. A name is
// mapped to "lib<name>.so" (a name that already ends in ".so" or carries a
// ".so." version is used as given) and looked for first in the program's own
// folder, without regard to case, then by the system's search.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TLibrary {
public:
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // The library, or nullptr with `error` (when given) set to the reason.
    static std::unique_ptr<TLibrary> Load(std::string_view name, std::string* error = nullptr);
    // As Load, but the program's folder is `folder` (tests, and callers that
    // keep a library in a folder of their own).
    static std::unique_ptr<TLibrary> LoadFrom(const std::filesystem::path& folder, std::string_view name,
                                              std::string* error = nullptr);

    // The address of an exported symbol, or nullptr.
    void* Symbol(const char* name) const;
    template <typename Fn>
    Fn Function(const char* name) const { return reinterpret_cast<Fn>(Symbol(name)); }

    const std::string& Path() const { return path_; }

private:
    TLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

// "tmtick32.dll" -> "libtmtick32.so"; "libfoo.so.2" stays as it is.
std::string SharedLibraryFileName(std::string_view name);

}  // namespace platform
