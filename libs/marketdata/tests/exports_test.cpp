// The exports as a whole: the factory's codes, the one current reader and the calling order.
#include "fixture_bytes.h"
#include "libs/marketdata/data_type_table.h"
#include "libs/marketdata/quotelink4.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using fixture::Bytes;

// A folder with one MT item of two bars, enough to have a reader current.
class OneItem : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes b;
        // Each bar is a two-byte day number and six floats, 26 bytes in all; the day numbers 8400
        // and 8401 rise from bar to bar.
        for (int i = 0; i < 2; ++i) b.i16(8400 + i).f32(1).f32(2).f32(0.5f).f32(1.5f).f32(100).f32(7);
        fixture::Write(dir.path() / "data" / "GCZ.pro", b);
        folder = dir / "data";
    }
    fixture::TempFolder dir;
    std::string folder;
    MktFileInfo info{};
    MktBarRec bar{};
};

TEST_F(OneItem, CodesAreLookedUpCutAtABlankWithoutRegardToCase) {
    struct Case { const char* code; int32_t result; };
    // The length limit applies to the whole code, before the cut at the blank, so MT padded past
    // 20 characters is refused although MT alone is known. A result of 2 is the item's bar count.
    const Case kCases[] = {
        {"MT", 2}, {"mt", 2}, {"Mt with more text", 2},
        {"MTX", MKT_ERR_NO_READER},
        {"ABCDEFGHIJKLMNOPQRST", MKT_ERR_NO_READER},    // 20 characters: looked up
        {"ABCDEFGHIJKLMNOPQRSTU", MKT_ERR_BAD_TYPE},    // 21: refused before any lookup
        {"MT                   ", MKT_ERR_BAD_TYPE},
        {"", MKT_ERR_NO_READER},
        {nullptr, MKT_ERR_NO_READER},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(MktFileOpen(c.code, folder.c_str(), "GCZ", &info), c.result) << (c.code ? c.code : "null");
        // Closed after each case so that no reader carries over into the next; the answer is
        // ignored because refused codes leave nothing to close.
        MktFileClose();
    }
}

TEST_F(OneItem, EveryCodeOfTheTableHasAReader) {
    for (int index = 0; index < mkt::kDataTypeCount; ++index) {
        const char* code = mkt::DataTypeAt(index).code;
        EXPECT_EQ(mkt::FindDataType(code), index) << code;
        // A fresh pointer for each code, so a reader made for the previous one cannot satisfy the
        // null check.
        std::unique_ptr<mkt::MktFile> reader;
        EXPECT_EQ(mkt::CreateReader(code, reader), 0) << code;
        EXPECT_NE(reader, nullptr) << code;
    }
    // Pins the position in the table as well as the match without case: moving this entry changes
    // the index.
    EXPECT_EQ(mkt::FindDataType("kx"), 12);
    // Not found is answered with the count, one past the last valid index.
    EXPECT_EQ(mkt::FindDataType("nothing"), mkt::kDataTypeCount);
}

TEST_F(OneItem, AnUnknownCodeLeavesTheCurrentReaderAlone) {
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    EXPECT_EQ(MktFileOpen("NOPE", folder.c_str(), "GCZ", &info), MKT_ERR_NO_READER);
    EXPECT_EQ(MktFileOpen("ABCDEFGHIJKLMNOPQRSTU", folder.c_str(), "GCZ", &info), MKT_ERR_BAD_TYPE);
    EXPECT_EQ(MktReadBar(&bar), 1);
    // The first bar, stored as day 8400, comes back as 38716, so the refused opens did not move
    // the reading position either.
    EXPECT_EQ(bar.DateTime, 8400 + 30316);
    EXPECT_EQ(MktFileClose(), 1);
}

TEST_F(OneItem, CallingOrder) {
    // The exports take no handle: the current reader is shared by the whole process, so this holds
    // only when earlier tests closed theirs.
    EXPECT_EQ(MktReadBar(&bar), 0);   // nothing open yet
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    // A null record uses up no bar; both are still read below.
    EXPECT_EQ(MktReadBar(nullptr), 0);
    EXPECT_EQ(MktReadBar(&bar), 1);
    EXPECT_EQ(MktReadBar(&bar), 1);
    EXPECT_EQ(MktReadBar(&bar), 0);   // past the end
    EXPECT_EQ(MktFileClose(), 1);
    EXPECT_EQ(MktFileClose(), 0);     // closing twice
    EXPECT_EQ(MktReadBar(&bar), 0);
    // A second open replaces the first reader.
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", nullptr), 2);  // no record: still opens
    EXPECT_EQ(MktReadBar(&bar), 1);
    EXPECT_EQ(MktFileClose(), 1);
}

TEST_F(OneItem, AFailedOpenFreesItsReader) {
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    // Unlike an unknown code, a known code with a missing item also drops the reader that was
    // current before.
    EXPECT_EQ(MktFileOpen("MT", folder.c_str(), "MISSING", &info), MKT_ERR_OPEN);
    EXPECT_EQ(MktReadBar(&bar), 0);
    EXPECT_EQ(MktFileClose(), 0);
}

TEST_F(OneItem, ItemListsLeaveNoReaderCurrent) {
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    EXPECT_EQ(fixture::List("MT", folder), 0);
    EXPECT_EQ(fixture::Listed(), (fixture::ItemList{{"GCZ", "GCZ"}}));
    // The callback answers 0 on the first item, which ends the list with this code.
    EXPECT_EQ(fixture::List("MT", folder, 1), MKT_ERR_LIST_STOPPED);
    EXPECT_EQ(MktFileClose(), 0);
    EXPECT_EQ(MktGetItemList("MT", folder.c_str(), nullptr), 0);  // no callback: runs to its end
}

TEST_F(OneItem, FieldsTheReaderDoesNotFillKeepTheCallersValues) {
    // A nonzero mark, since a reader that cleared the record would leave 0 here.
    info.LargestValue = -7.0f;  // MT does not compute it
    ASSERT_EQ(MktFileOpen("MT", folder.c_str(), "GCZ", &info), 2);
    EXPECT_EQ(info.LargestValue, -7.0f);
    MktFileClose();
}

TEST_F(OneItem, NamesAreFoundWhateverTheirCase) {
    // The disk holds data/GCZ.pro, so on a case-sensitive file system the library itself must
    // match both names.
    EXPECT_EQ(MktFileOpen("MT", (dir / "DATA").c_str(), "gcz", &info), 2);
    MktFileClose();
    EXPECT_EQ(MktFileOpen("MT", (dir.str() + "\\data").c_str(), "gcz", &info), 2);  // a stored backslash
    MktFileClose();
}

}  // namespace
