// tick_library_link.cpp — see tick_library_link.h.
#include "libs/marketdata/tick_library_link.h"

#include "libs/tickfile/tmtick32.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace mkt {

namespace {

// The folder of the object this code was linked into.
std::string OwnFolder() {
    Dl_info info{};
    // Looks up the loaded object that contains LoadTickLibrary; an empty result makes the caller
    // go straight to the system's search.
    if (dladdr(reinterpret_cast<void*>(&LoadTickLibrary), &info) == 0 || !info.dli_fname) return {};
    const std::string_view path(info.dli_fname);
    const size_t slash = path.rfind('/');
    // The slash is kept so that the library name can be appended directly.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The load held from the loading of Quotelink4 to its unloading.
class TickLibraryHold {
public:
    TickLibraryHold() : handle_(LoadTickLibrary()) {}
    ~TickLibraryHold() { ReleaseTickLibrary(handle_); }
    // A copy would close the same load twice.
    TickLibraryHold(const TickLibraryHold&) = delete;
    TickLibraryHold& operator=(const TickLibraryHold&) = delete;
    bool Held() const noexcept { return handle_ != nullptr; }

private:
    void* handle_;
};

// Built when this library is loaded and destroyed when it is unloaded.
TickLibraryHold Hold;

}  // namespace

void* LoadTickLibrary() noexcept {
    // Building the path may throw, which would end the program in a noexcept function; the search
    // below is tried instead.
    try {
        std::string path = OwnFolder();
        if (!path.empty()) {
            path.append(TT_LIBRARY_NAME);
            if (void* own = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return own;
        }
    } catch (...) {
    }
    return dlopen(TT_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
}

void ReleaseTickLibrary(void* handle) noexcept {
    // Loads are counted, so this gives up one load and leaves those of other holders valid.
    if (handle) dlclose(handle);
}

// On Linux dlsym takes a null handle as a search through the whole process, hence the test.
void* FindTickFunction(void* handle, const char* name) noexcept { return handle ? dlsym(handle, name) : nullptr; }

bool TickLibraryLinked() noexcept { return Hold.Held(); }

}  // namespace mkt
