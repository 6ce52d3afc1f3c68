/*
 * Checks how Windows-style library names become shared object files, and how those are found,
 * loaded and asked for symbols. Loading is tried with a probe library, the system's C library,
 * missing or refused names, and a file with the wrong content.
 */
#include "platform/library_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A .dll ending is dropped in either case, and "lib" and ".so" are added only where lacking; the
// rest keeps its case. A versioned name such as libc.so.6 passes unchanged.
TEST(LibraryNames, MapToSharedObjectFiles) {
    struct Case { const char* name; const char* file; };
    const Case cases[] = {
        {"tmtick32.dll", "libtmtick32.so"}, {"Relaybox.DLL", "libRelaybox.so"}, {"tmtick32", "libtmtick32.so"},
        {"libz.so", "libz.so"},             {"libc.so.6", "libc.so.6"},         {"libqv", "libqv.so"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SharedLibraryFileName(c.name), c.file) << c.name;
}

// The probe library is built beside the test program, as the programs' own
// libraries are installed beside them.
TEST(LibraryLoader, FindsTheLibraryInTheProgramsFolderWhateverTheNamesCase) {
    std::string error;
    auto lib = platform::TLibrary::Load("QvProbe.dll", &error);
    ASSERT_TRUE(lib) << error;
    // The signature given here must match the export's own, since a symbol lookup carries no type
    // to check it against.
    auto answer = lib->Function<int (*)()>("ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(lib->Symbol("NoSuchExport"), nullptr);
}

TEST(LibraryLoader, FallsBackToTheSystemAndReportsWhatIsMissing) {
    auto libc = platform::TLibrary::Load("libc.so.6");
    ASSERT_TRUE(libc);
    EXPECT_NE(libc->Symbol("strlen"), nullptr);

    std::string error;
    EXPECT_FALSE(platform::TLibrary::Load("NoSuchLibrary.dll", &error));
    EXPECT_FALSE(error.empty());
    // An empty name, or one holding either kind of separator, is refused even where such a file
    // may exist.
    const char* refused[] = {"", "../libqvprobe.so", "/lib/libc.so.6", "sub\\lib.dll"};
    for (const char* name : refused) EXPECT_FALSE(platform::TLibrary::Load(name)) << name;
}

TEST(LibraryLoader, AFileThatIsNotALibraryIsAnErrorNotACrash) {
    const fs::path dir = fs::temp_directory_path() / ("qv_lib_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The file needs the mapped name of "broken.dll"; otherwise the load would fail merely because
    // nothing was found.
    std::ofstream(dir / "libbroken.so") << "not an ELF file";
    std::string error;
    EXPECT_FALSE(platform::TLibrary::LoadFrom(dir, "broken.dll", &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

}  // namespace
