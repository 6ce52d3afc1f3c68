// library_loader.cpp — see library_loader.h.
#include "platform/library_loader.h"

#include "platform/file_lookup.h"
#include "platform/program_path.h"

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The size test comes first because the subtraction would wrap for an `s` shorter than `tail`.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

std::unique_ptr<TLibrary> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace

std::string SharedLibraryFileName(std::string_view name) {
    std::string n(name);
    // The search for ".so." is case-sensitive and looks anywhere in the name, so "libfoo.so.2"
    // comes back unchanged.
    if (EndsWithNoCase(n, ".so") || n.find(".so.") != std::string::npos) return n;
    // "Relaybox.dll" loses its four last characters and becomes "libRelaybox.so"; "libfoo.dll"
    // keeps its one "lib" and becomes "libfoo.so".
    if (EndsWithNoCase(n, ".dll")) n.resize(n.size() - 4);
    if (n.rfind("lib", 0) != 0) n = "lib" + n;
    return n + ".so";
}

TLibrary::~TLibrary() {
    // Addresses handed out by Symbol may dangle once this runs, so the object must outlive every
    // use of them.
    if (handle_) ::dlclose(handle_);
}

std::unique_ptr<TLibrary> TLibrary::Load(std::string_view name, std::string* error) {
    const fs::path exe = ProgramFile();
    // When the program's path is unknown the folder is empty, and LoadFrom goes straight to the
    // system's search.
    return LoadFrom(exe.empty() ? fs::path() : exe.parent_path(), name, error);
}

std::unique_ptr<TLibrary> TLibrary::LoadFrom(const fs::path& folder, std::string_view name, std::string* error) {
    // Only a bare name: a path would let a stored setting pick any file to run.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return Fail(error, "not a library name: " + std::string(name));
    const std::string file = SharedLibraryFileName(name);
    std::string why;
    if (!folder.empty()) {
        if (auto local = FindInFolderNoCase(folder, file)) {
            ::dlerror();
            // RTLD_NOW makes a library with unresolved functions fail here, where the reason can
            // be reported, not at a later call.
            if (void* h = ::dlopen(local->c_str(), RTLD_NOW | RTLD_LOCAL))
                return std::unique_ptr<TLibrary>(new TLibrary(h, local->string()));
            const char* e = ::dlerror();
            why = e ? e : "cannot load " + local->string();
        }
    }
    ::dlerror();
    if (void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
        return std::unique_ptr<TLibrary>(new TLibrary(h, file));
    const char* e = ::dlerror();
    // A copy that was found in the folder but failed to load gives the reason, even though the
    // system's search failed after it.
    if (why.empty()) why = e ? e : "cannot load " + file;
    return Fail(error, why);
}

void* TLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return ::dlsym(handle_, name);
}

}  // namespace platform
