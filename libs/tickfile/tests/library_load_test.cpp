// The library loads by name and hands out every export through the
// function-pointer types of its header, as the market-data library uses it.
#include "libs/tickfile/tmtick32.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(LibraryLoad, EveryExportIsFoundByName) {
    void* lib = dlopen(TT_LIBRARY_NAME, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"AllocateTickBars", "FreeTickBars", "GetArrayAddress", "GetTickBars", "GetTickDayHdr",
                             "GetTickFileHdr", "GetTicks", "BuildTickString", "BuildRolloverTable",
                             "BuildTamsellFilename", "ParseTamsellFilename"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;

    auto allocate = reinterpret_cast<PFN_AllocateTickBars>(dlsym(lib, "AllocateTickBars"));
    auto free_bars = reinterpret_cast<PFN_FreeTickBars>(dlsym(lib, "FreeTickBars"));
    auto get_bars = reinterpret_cast<PFN_GetTickBars>(dlsym(lib, "GetTickBars"));
    auto build_name = reinterpret_cast<PFN_BuildTamsellFilename>(dlsym(lib, "BuildTamsellFilename"));
    ASSERT_TRUE(allocate && free_bars && get_bars && build_name);
    TickBarSet set;
    ASSERT_EQ(allocate(&set, 400), 1);
    char path[64];
    EXPECT_EQ(build_name(path, sizeof path, "SP", 'C', 1998, 3, nullptr, "/nowhere"), 1);
    EXPECT_STREQ(path, "/nowhere/SP_98H.XT");
    set.barType = 1;
    EXPECT_EQ(get_bars(path, 19980316, 19980316, &set, nullptr), 0);  // no file: no bars, and the next date
    EXPECT_EQ(set.dates[0], 19980317);
    EXPECT_EQ(free_bars(&set), 0);
    dlclose(lib);
}

}  // namespace
