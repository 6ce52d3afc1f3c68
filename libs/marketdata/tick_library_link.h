// tick_library_link.h — the link to the tick-file library, loaded by name at
// run time: "libtmtick32.so" from the folder this library was loaded from,
// else through the system's search. The library is loaded once while
// Quotelink4 is loaded and once more by every XT reader for its own life, so
// a reader's functions stay valid until it is destroyed.
#pragma once

namespace mkt {

// One load of the tick library: a handle for FindTickFunction and
// ReleaseTickLibrary, or nullptr when it cannot be loaded.
void* LoadTickLibrary() noexcept;
void ReleaseTickLibrary(void* handle) noexcept;
void* FindTickFunction(void* handle, const char* name) noexcept;

// True while the load made when Quotelink4 was loaded holds.
bool TickLibraryLinked() noexcept;

}  // namespace mkt
