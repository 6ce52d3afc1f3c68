// The alert sounds of a new installation: the WAV layout byte by byte, the
// sounds written into an empty folder, and a user's own sounds kept.
#include "live/demo_alert_sounds.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demo_alert_sounds_test {

namespace fs = std::filesystem;

// Reads four bytes, lowest first: 0x44 0xAC 0 0 gives 44100. The top byte is cast before its shift
// because a value of 128 or more would overflow a signed int. Nothing checks the range, so callers
// assert the size first.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// A file that can't be opened yields an empty vector, not an error, so the size checks below also
// catch a missing sound.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoAlertSounds, AWavIsTheRiffLayoutOfMono16BitPcm) {
    const std::vector<uint8_t> b = PcmWavBytes({0, 1, -1, 32767, -32768}, 22050);
    // Five samples of two bytes follow the 44-byte header. The assert ends the test before the
    // fixed offsets below could read past the end.
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, so it is 44 - 8 plus the data.
    EXPECT_EQ(U32(b, 4), 36u + 10u) << "the rest of the file";
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1) << "PCM";
    EXPECT_EQ(U16(b, 22), 1) << "mono";
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(U32(b, 28), 44100u) << "bytes a second";
    EXPECT_EQ(U16(b, 32), 2) << "bytes a frame";
    EXPECT_EQ(U16(b, 34), 16) << "bits a sample";
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), 10u);
    const std::vector<uint8_t> samples(b.begin() + 44, b.end());
    // Two's complement, low byte first: -1 is FF FF, 32767 is FF 7F and -32768 is 00 80.
    EXPECT_EQ(samples, (std::vector<uint8_t>{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80})) << "little-endian";
}

TEST(DemoAlertSounds, AnEmptyFolderGetsShortTonesAndAUsersSoundsAreKept) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("qv_demo_sounds_" + std::to_string(::getpid())) / "SOUNDS";
    fs::remove_all(folder.parent_path());
    const std::vector<std::string> names = DemoAlertSoundNames();
    ASSERT_GE(names.size(), 3u);
    // The user's own sound under one of the names, in another case.
    fs::create_directories(folder);
    // This name needs at least one capital letter; otherwise the lowered copy equals it and the
    // check for no second file fails.
    std::string theirs = names[1];
    for (char& c : theirs) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // sounds are written.
    std::ofstream(folder / theirs) << "mine";

    const std::vector<std::string> written = WriteDemoAlertSounds(folder.string() + "/");
    EXPECT_EQ(written.size(), names.size() - 1);
    EXPECT_EQ(ReadBytes(folder / theirs), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(folder / names[1])) << "no second file beside the user's";
    for (const std::string& name : names) {
        if (name == names[1]) continue;
        const std::vector<uint8_t> b = ReadBytes(folder / name);
        ASSERT_GT(b.size(), 44u) << name;
        EXPECT_EQ(Tag(b, 0), "RIFF") << name;
        EXPECT_EQ(U32(b, 40), b.size() - 44) << name;
        // Data bytes over bytes a second: 22050 at 44100 would be 0.5 s.
        const double seconds = static_cast<double>(U32(b, 40)) / U32(b, 28);
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 1.5) << name << ": an alert sound is short";
        int16_t loudest = 0;
        for (size_t i = 44; i + 1 < b.size(); i += 2)
            loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(static_cast<int16_t>(U16(b, i)))));
        EXPECT_GT(loudest, 8000) << name << ": heard, not silent";
    }
    // The folder is passed without its trailing slash this time, so both forms are exercised.
    EXPECT_TRUE(WriteDemoAlertSounds(folder.string()).empty()) << "a second run keeps what is there";
    fs::remove_all(folder.parent_path());
}

}  // namespace demo_alert_sounds_test
