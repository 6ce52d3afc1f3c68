// The built libQuotelink4.so: its exports answer from C and C++ callers alike.
#include "fixture_bytes.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/tickfile/tests/tick_test_support.h"

#include <gtest/gtest.h>

// Drives the library's exports directly and through two functions with C linkage, each test in its
// own temporary folder. The first test checks result codes from reads, refused opens and a symbol
// lookup; the second turns generated ticks into a daily bar and closes the file.
extern "C" int32_t QuoteLinkFromC(const char* folder);
extern "C" int32_t TC2000FromC(void);

TEST(SharedLibrary, ExportsWorkThroughTheLibrary) {
    fixture::TempFolder dir;
    fixture::Bytes b;
    for (int i = 0; i < 3; ++i) b.i16(8400 + i).f32(1).f32(2).f32(0.5f).f32(1.5f).f32(100).f32(7);
    fixture::Write(dir.path() / "GCZ.pro", b);
    EXPECT_EQ(QuoteLinkFromC(dir.str().c_str()), 3);
    EXPECT_EQ(MktFileOpen("ABCDEFGHIJKLMNOPQRSTU", dir.str().c_str(), "GCZ", nullptr), MKT_ERR_BAD_TYPE);
    EXPECT_EQ(MktFileOpen("TXT", dir.str().c_str(), "GCZ", nullptr), MKT_ERR_OPEN);  // no layout file
    // Both opens above failed, so no file is left to close and the result is 0, not 1.
    EXPECT_EQ(MktFileClose(), 0);
    char out[8];
    // The buffer starts uninitialised, so the empty string below shows that a lookup without
    // matches still writes the terminator.
    EXPECT_EQ(MktGetCSISymbolMatches(dir.str().c_str(), "X", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(TC2000FromC(), 1);
}

// The tick-file library is found beside libQuotelink4.so, where it was built.
TEST(SharedLibrary, TickFilesReadThroughTheTickLibraryBesideIt) {
    ticktest::TempFolder dir;
    ticktest::WriteFile(dir / "SP_98M.xt",
                        ticktest::BuildFile(ticktest::Header{},
                                            {ticktest::DayOf(19980316, ticktest::Ticks({{931, 1000}, {1000, 1010}}))}));
    MktFileInfo info{};
    info.FieldFlags[0] = 1;
    info.BarCount = 10001;  // daily bars
    EXPECT_EQ(MktFileOpen("XT", dir.path().c_str(), "SP_98M", &info), 1);
    MktBarRec bar{};
    EXPECT_EQ(MktReadBar(&bar), 1);
    // The day's two ticks, 1000 and 1010, make one bar; the later one gives the close, 1010 read
    // as 10.10.
    EXPECT_FLOAT_EQ(bar.Close, 10.10f);
    EXPECT_EQ(MktFileClose(), 1);
}
