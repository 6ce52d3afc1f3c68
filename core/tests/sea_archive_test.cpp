// The self-extracting file's layout: a stub followed by a zip whose offsets
// count from the start of the file, read back by the layout's reader, by
// libzip and by a second reader written from the layout alone.
#include "core/sea_archive.h"

#include "core/tests/sea_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using sea_fixtures::Bytes;
using sea_fixtures::Member;

// Gives each test an empty scratch folder and the parts of a self-extracting file: a stub, four
// members and MakeSea, which has the program's writer join them. The tests then read the result
// back, or damage a copy and expect ESeaArchiveError.
class SeaArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process share the path, so SetUp empties it as well as TearDown, which
        // also clears what a crashed run with the same id left.
        dir_ = fs::temp_directory_path() / ("sea_archive_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A stub of bytes that are no zip, with a stray end-record signature.
    static Bytes Stub() {
        // The stub comes to 3044 bytes: 3000 of pattern and two 22-byte end records. As 7 is odd,
        // the pattern runs through all 256 byte values before it repeats.
        Bytes b;
        for (int i = 0; i < 3000; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
        // Read as an end record this claims one member, a directory of 9 bytes at offset 4 and no
        // comment. A reader that took the first signature it met, or did not check that the record
        // ends the file, would follow it.
        const Bytes stray = {'P', 'K', 5, 6, 0, 0, 0, 0, 1, 0, 1, 0, 9, 0, 0, 0, 4, 0, 0, 0, 0, 0};
        b.insert(b.begin() + 1000, stray.begin(), stray.end());
        b.insert(b.end(), stray.begin(), stray.end());  // a whole end record closing the stub
        return b;
    }
    // The order counts: tests compare members by index and damage members 1 and 2 by position. The
    // last one is empty, so it has headers but no data bytes.
    static std::vector<Member> SomeMembers() {
        return {{"qvRestore.ini", "[restore]\npath=/home/u/qv/\n"},
                {"home/u/qv/db/Charts.cds", std::string(5000, 'c')},
                {"home/u/qv/QV.INI", "[Open]\nOpenLast=1\n"},
                {"home/u/qv/empty.txt", ""}};
    }
    // Leaves stub and plain.zip in dir_ beside the result; DamagedDirectoriesFailCleanly reads
    // plain.zip again afterwards.
    fs::path MakeSea(const Bytes& stub, const std::vector<Member>& members) {
        sea_fixtures::WriteAll(dir_ / "stub", stub);
        sea_fixtures::WriteStoredZip(dir_ / "plain.zip", members);
        WriteSelfExtracting(dir_ / "stub", dir_ / "plain.zip", dir_ / "backup.exe");
        return dir_ / "backup.exe";
    }

    fs::path dir_;
};

TEST_F(SeaArchiveTest, StubFollowedByAZipThatEveryReaderOpens) {
    const Bytes stub = Stub();
    const fs::path sea = MakeSea(stub, SomeMembers());
    const Bytes file = sea_fixtures::ReadAll(sea);
    // Has to stop the test on failure, because the comparison below reads stub.size() bytes from
    // the file without a bound of its own.
    ASSERT_GT(file.size(), stub.size());
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin())) << "the stub's bytes come first, unchanged";
    EXPECT_EQ(fs::status(sea).permissions() & fs::perms::all, static_cast<fs::perms>(0700))
        << "the settings inside are the owner's alone";

    const auto archive = TSeaArchive::Open(sea);
    const TSeaLayout& layout = archive->Layout();
    EXPECT_EQ(layout.zip_start, stub.size());
    EXPECT_FALSE(layout.zip64);
    // An end record without a comment is 22 bytes long, so its start plus 22 must be the file's
    // size.
    EXPECT_EQ(layout.end_offset + 22, file.size()) << "nothing follows the zip";
    const sea_fixtures::SecondRead second = sea_fixtures::ReadByLayout(file);
    // The second reader takes the smallest offset it meets as zip_start, so this also shows that
    // the first local header directly follows the stub.
    EXPECT_EQ(second.zip_start, stub.size());
    const auto expected = SomeMembers();
    ASSERT_EQ(archive->Members().size(), expected.size());
    ASSERT_EQ(second.members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(archive->Members()[i].name, expected[i].name);
        EXPECT_EQ(archive->ReadMemberText(static_cast<int>(i)), expected[i].data) << expected[i].name;
        EXPECT_EQ(second.members[i].name, expected[i].name);
        EXPECT_EQ(second.members[i].data, expected[i].data) << expected[i].name;
        EXPECT_EQ(second.methods[i], 0) << "stored";
    }
    EXPECT_EQ(archive->FirstBadMember(), "");
    // The same bytes from memory.
    EXPECT_EQ(TSeaArchive::OpenBytes(file)->Members().size(), expected.size());
}

TEST_F(SeaArchiveTest, AFlippedByteInAnyMembersDataIsFound) {
    const fs::path sea = MakeSea(Stub(), SomeMembers());
    const Bytes good = sea_fixtures::ReadAll(sea);
    const TSeaLayout layout = LocateSeaZip(sea);
    for (const TSeaMember& m : layout.members) {
        // An empty member has no byte to flip, and data_offset + 0 - 1 would hit the header byte
        // before its data.
        if (m.size == 0) continue;
        // The first and last data bytes are the ones an off-by-one in the checked range would
        // miss.
        for (uint64_t at : {m.data_offset, m.data_offset + m.size - 1}) {
            Bytes bad = good;
            bad[at] ^= 0x20;
            sea_fixtures::WriteAll(dir_ / "bad.exe", bad);
            // Opening must still succeed here: damaged data shows only when a member is checked or
            // read, unlike damage to the directory.
            const auto archive = TSeaArchive::Open(dir_ / "bad.exe");
            EXPECT_EQ(archive->FirstBadMember(), m.name) << "byte " << at;
            EXPECT_THROW(archive->ReadMemberText(archive->Layout().Find(m.name)), ESeaArchiveError);
        }
    }
}

TEST_F(SeaArchiveTest, TruncatedFilesFailCleanly) {
    const fs::path sea = MakeSea(Stub(), SomeMembers());
    const Bytes good = sea_fixtures::ReadAll(sea);
    const uint64_t cd = LocateSeaZip(sea).cd_offset;
    // Every cut of the directory and end records, a sample of the rest.
    for (size_t len = 0; len < good.size(); len += (len < cd ? 131 : 1)) {
        // The lengths start at 0, an empty file, and end one byte short of the whole. They go up
        // by 131 before the directory and by 1 after it, which keeps the number of opens small.
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_THROW(TSeaArchive::OpenBytes(cut), ESeaArchiveError) << "cut at " << len;
    }
    sea_fixtures::WriteAll(dir_ / "empty", {});
    EXPECT_THROW(TSeaArchive::Open(dir_ / "empty"), ESeaArchiveError);
    EXPECT_THROW(TSeaArchive::Open(dir_ / "missing"), ESeaArchiveError);
    EXPECT_THROW(TSeaArchive::Open(dir_), ESeaArchiveError);
}

TEST_F(SeaArchiveTest, DamagedDirectoriesFailCleanly) {
    const fs::path sea = MakeSea(Stub(), SomeMembers());
    const Bytes good = sea_fixtures::ReadAll(sea);
    const TSeaLayout layout = LocateSeaZip(sea);
    // One damage: the byte at file offset `at` is overwritten with `value`.
    struct Case { const char* what; uint64_t at; uint8_t value; };
    // Multi-byte fields are little-endian, so the position picks the size of the error. 0x40 in
    // the count's low byte turns 4 members into 64, and 0xF0 turns the first name's length from 13
    // into 240. 0x7F in the top byte of a local offset points about 2 GB into a file of a few
    // kilobytes.
    const Case cases[] = {
        {"central signature", layout.cd_offset, 0},
        {"end record's directory offset", layout.end_offset + 16, 0x7F},
        {"end record's directory size", layout.end_offset + 12, 0x01},
        {"end record's member count", layout.end_offset + 10, 0x40},
        {"a member's local offset", layout.members[1].offset_field_pos + 3, 0x7F},
        {"a member's name length", layout.cd_offset + 28, 0xF0},
        {"a local signature", layout.members[2].local_offset, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a refusal can come only from that one byte.
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_THROW(TSeaArchive::OpenBytes(bad), ESeaArchiveError) << c.what;
    }
    // Offsets left counting from the zip's own start are not the layout.
    Bytes unshifted = Stub();
    const Bytes plain = sea_fixtures::ReadAll(dir_ / "plain.zip");
    // Joined without the writer, every recorded offset is 3044 too small, the length of the stub.
    unshifted.insert(unshifted.end(), plain.begin(), plain.end());
    EXPECT_THROW(LocateSeaZip(*SeaMemoryBytes(unshifted)), ESeaArchiveError);
}

TEST_F(SeaArchiveTest, AZipWithACommentIsFound) {
    // The comment, written into the end record byte by byte, holds a signature of its own.
    sea_fixtures::WriteStoredZip(dir_ / "c.zip", SomeMembers());
    Bytes zip = sea_fixtures::ReadAll(dir_ / "c.zip");
    const std::string comment = "a comment that holds PK\x05\x06 and more";
    // The comment's length is the last two bytes of the end record. This must run before the
    // insert, while size() - 2 still points there; the comment has 34 bytes, so the low byte alone
    // holds its length.
    zip[zip.size() - 2] = static_cast<uint8_t>(comment.size());
    zip.insert(zip.end(), comment.begin(), comment.end());
    sea_fixtures::WriteAll(dir_ / "c.zip", zip);
    const auto archive = TSeaArchive::Open(dir_ / "c.zip");
    EXPECT_EQ(archive->Layout().comment_length, comment.size());
    EXPECT_EQ(archive->Members().size(), SomeMembers().size());
    EXPECT_EQ(archive->FirstBadMember(), "");
    // The writer makes no self-extracting file of it: the layout has no comment.
    sea_fixtures::WriteAll(dir_ / "stub", Stub());
    EXPECT_THROW(WriteSelfExtracting(dir_ / "stub", dir_ / "c.zip", dir_ / "x.exe"), ESeaArchiveError);
}

TEST_F(SeaArchiveTest, Zip64EndRecordsAreFollowed) {
    const std::vector<Member> members = {{"a/one.txt", "first member"}, {"b/two.txt", std::string(300, 'z')}};
    const Bytes stub = Stub();
    const Bytes file = sea_fixtures::Zip64Sea(stub, members);
    sea_fixtures::WriteAll(dir_ / "z64.exe", file);
    const auto archive = TSeaArchive::Open(dir_ / "z64.exe");
    EXPECT_TRUE(archive->Layout().zip64);
    EXPECT_EQ(archive->Layout().zip_start, stub.size());
    ASSERT_EQ(archive->Members().size(), 2u);
    // The central header holds 0xFFFFFFFF as the offset and the real one stands in its ZIP64 extra
    // field.
    EXPECT_TRUE(archive->Members()[0].offset_in_zip64_extra);
    EXPECT_EQ(archive->ReadMemberText(1), members[1].data);
    EXPECT_EQ(archive->FirstBadMember(), "");

    // The writer shifts offsets kept in ZIP64 fields too.
    sea_fixtures::WriteAll(dir_ / "z64.zip", sea_fixtures::Zip64Sea({}, members));
    sea_fixtures::WriteAll(dir_ / "stub", stub);
    WriteSelfExtracting(dir_ / "stub", dir_ / "z64.zip", dir_ / "shifted.exe");
    // Comparing whole files covers each shifted place at once: the members' offsets, the
    // directory's offset in the ZIP64 end record and that record's offset in the locator, all 3044
    // higher than in z64.zip.
    EXPECT_EQ(sea_fixtures::ReadAll(dir_ / "shifted.exe"), file);

    // A locator that points elsewhere, or a record of the wrong size, is refused.
    const size_t locator = file.size() - 22 - 20;
    // The file ends with a 56-byte ZIP64 end record, a 20-byte locator and a 22-byte end record.
    // Locator + 8 is the low byte of the record's offset, which moves by one; locator - 56 + 4 is
    // the low byte of the record's size, which goes from 44 to 45.
    for (size_t at : {locator + 8, locator - 56 + 4}) {
        Bytes bad = file;
        bad[at] ^= 0x01;
        EXPECT_THROW(TSeaArchive::OpenBytes(bad), ESeaArchiveError) << "byte " << at;
    }
}

TEST_F(SeaArchiveTest, WriterNeedsItsStub) {
    sea_fixtures::WriteStoredZip(dir_ / "plain.zip", SomeMembers());
    EXPECT_THROW(WriteSelfExtracting(dir_ / "nostub", dir_ / "plain.zip", dir_ / "x.exe"), ESeaArchiveError);
    // A failed write must not leave an output file behind.
    EXPECT_FALSE(fs::exists(dir_ / "x.exe"));
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits; the first argument is
    // the starting checksum.
    EXPECT_EQ(SeaCrc32(0, "123456789", 9), 0xCBF43926u);
}

}  // namespace
