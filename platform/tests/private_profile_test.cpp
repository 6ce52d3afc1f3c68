/*
 * Checks the reading and writing of ini settings files by running the platform calls on real files
 * in temporary folders and comparing values, whole file bytes, rights and leftover files. The two
 * fixtures build a plain file and a damaged one for each test; the damaged one also puts its own
 * warning handler in place, and that handler fills a list shared by the file's tests. Later tests
 * put two threads, two processes or a held lock on one file, then a full or read-only disk, then
 * file rights under different masks. Handlers, notifiers and watches replace process-wide ones and
 * put the previous one back when they end, so tests that use them must not run side by side in one
 * process.
 */
#include "platform/private_profile.h"
#include "platform/tests/part_file_modes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using platform::ProfileEntry;

namespace {

// Reads in binary, so "\r\n" and damaged bytes reach the comparison unchanged. A file that cannot
// be opened gives an empty string, the same as an empty file, so a comparison with non-empty text
// also shows that the file is there.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty folder of the test's own, under the temporary folder.
fs::path FreshFolder(const std::string& name) {
    // The process id keeps two runs at the same time apart. Within one run the same name gives the
    // same path again, so what an earlier test or an interrupted run left there is removed first.
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Gives each test a new copy of one small file, so a test may change or delete sections without
// regard to the others. Its keys cover padded, quoted, half-quoted and empty values; the expected
// values in the tests depend on exactly these lines.
class PrivateProfile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshFolder("qv_profile");
        file_ = dir_ / "QV.INI";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(file_) << "; settings\n"
                                "[Options]\n"
                                "fontSize =  9  \n"
                                "Name=\"  quoted  \"\n"
                                "Single='x'\n"
                                "Lone=\"half\n"
                                "Empty=\n"
                                "[Livedata]\n"
                                "BarCount=250\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_, file_;
};

// Looks up the same file under changed case of the file name, the section and the key, and with
// blanks around the names.
TEST_F(PrivateProfile, ReadsWithoutRegardToCaseAndTrims) {
    // The optional value tells a missing key from an empty one: "Empty=" must read as "", while a
    // missing key, section or file must give nullopt.
    struct Case { const char* file; const char* section; const char* key; std::optional<std::string> value; };
    const Case cases[] = {
        {"QV.INI", "options", "fontsize", "9"},
        {"qv.ini", "OPTIONS", "FONTSIZE", "9"},
        {"Qv.Ini", " Options ", " fontSize ", "9"},
        {"QV.INI", "Options", "Name", "  quoted  "},   // quotes are removed, their inside kept
        {"QV.INI", "Options", "Single", "x"},
        {"QV.INI", "Options", "Lone", "\"half"},       // no matching pair: kept as written
        {"QV.INI", "Options", "Empty", ""},
        {"QV.INI", "livedata", "barcount", "250"},
        {"QV.INI", "Options", "missing", std::nullopt},
        {"QV.INI", "Nowhere", "fontSize", std::nullopt},
        {"OTHER.INI", "Options", "fontSize", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ReadProfileString(dir_ / c.file, c.section, c.key), c.value)
            << c.file << " [" << c.section << "] " << c.key;
}

// Both writes name the file qv.ini while QV.INI is on disk. The first must change the existing
// fontSize line, the second must add a section, and the rest must stay, the leading remark
// included.
TEST_F(PrivateProfile, WritingKeepsEverythingElseAndTheFilesCase) {
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "qv.ini", "OPTIONS", "FontSize", "11"));
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "qv.ini", "New Section", "Key", "v"));
    // This needs a file system that tells case apart, where a second file under the other name
    // could exist.
    EXPECT_FALSE(fs::exists(dir_ / "qv.ini")) << "the existing QV.INI is the one written";
    EXPECT_EQ(platform::ReadProfileString(file_, "options", "fontsize"), "11");
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), "250");
    EXPECT_EQ(platform::ReadProfileString(file_, "new section", "key"), "v");
    const std::string text = Slurp(file_);
    EXPECT_NE(text.find("; settings"), std::string::npos);
    EXPECT_EQ(text.find("[OPTIONS]"), std::string::npos) << "no second section under another case";
    // Names come back in file order and in the case of their headings, so the section just added
    // stands last, and the write under "OPTIONS" has not changed "Options".
    const std::vector<std::string> names{"Options", "Livedata", "New Section"};
    EXPECT_EQ(platform::ReadProfileSectionNames(file_), names);
}

// Goes from the mildest change to the strongest on one file: replace a section's entries, empty
// it, delete a key, then erase a section. Each step works on what the step before left.
TEST_F(PrivateProfile, SectionsReadInFileOrderReplacedAndErased) {
    auto entries = platform::ReadProfileSection(file_, "OPTIONS");
    // The count takes in "Empty=", so an entry without a value is still listed, here as the fifth
    // and last one at index 4.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], ProfileEntry("fontSize", "9"));
    EXPECT_EQ(entries[4], ProfileEntry("Empty", ""));

    ASSERT_TRUE(platform::ReplaceProfileSection(file_, "options", {{"0", "a"}, {"last item", "0"}}));
    entries = platform::ReadProfileSection(file_, "Options");
    const std::vector<ProfileEntry> want{{"0", "a"}, {"last item", "0"}};
    EXPECT_EQ(entries, want);

    // Replacing with no entries keeps the heading: "Options" is still listed at the end of the
    // test, whereas the erased Livedata is gone from the names.
    ASSERT_TRUE(platform::ReplaceProfileSection(file_, "Options", {}));
    EXPECT_TRUE(platform::ReadProfileSection(file_, "Options").empty());
    ASSERT_TRUE(platform::DeleteProfileKey(file_, "livedata", "BARCOUNT"));
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), std::nullopt);
    ASSERT_TRUE(platform::EraseProfileSection(file_, "LIVEDATA"));
    EXPECT_EQ(platform::ReadProfileSectionNames(file_), std::vector<std::string>{"Options"});
}

// When no file matches in any case, the write makes one whose name keeps the caller's case, and a
// later read finds it under another case.
TEST_F(PrivateProfile, CreatesAMissingFileWithTheNameAsWritten) {
    ASSERT_TRUE(platform::WriteProfileString(dir_ / "QvDesk.Ini", "Tools", "Width", "2"));
    EXPECT_TRUE(fs::exists(dir_ / "QvDesk.Ini"));
    EXPECT_EQ(platform::ReadProfileString(dir_ / "qvdesk.ini", "tools", "width"), "2");
    // A write makes a missing file but not a missing folder, so it reports failure here.
    EXPECT_FALSE(platform::WriteProfileString(dir_ / "missing" / "A.INI", "S", "K", "V"));
}

// Each row holds text that would change the structure of the file if written as it stands. The
// value with line breaks, for instance, would add a heading and a key of its own, and "a=b" with
// value "v" would give the line "a=b=v", in which the key's end is lost.
TEST_F(PrivateProfile, RefusesTextThatWouldBreakTheFile) {
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"Options", "Key", "a\n[Evil]\nx=1"},
        {"Options", "Key\nx", "v"},
        {"Options", "a=b", "v"},
        {"Opt]ions", "Key", "v"},
        {"Options", "[Key", "v"},
        {"", "Key", "v"},
        // Text that would make a line no read could take back.
        {"Options", "Key", "caf\xE9"},
        {"Opt\xC3", "Key", "v"},
        {"Options", "K\xFF", "v"},
        {"Options", "Key", "\xED\xA0\x80"},  // a surrogate
        {"Options", "Key", "\xC0\xAF"},      // an overlong "/"
    };
    // Taken before the first refused write and compared after the last, so a refusal that still
    // touched the file shows up.
    const std::string before = Slurp(file_);
    for (const auto& c : cases)
        EXPECT_FALSE(platform::WriteProfileString(file_, c.section, c.key, c.value)) << c.section << "/" << c.key;
    // The length 3 is needed: built from the literal alone, the string would end at the NUL and be
    // the harmless value "a".
    EXPECT_FALSE(platform::WriteProfileString(file_, "Options", "Key", std::string("a\0b", 3)));
    // The limit counts the key and the "=" too. The value alone is as long as a whole line may be,
    // so with "Key=" the line is 4 bytes over.
    EXPECT_FALSE(platform::WriteProfileString(file_, "Options", "Key", std::string(platform::kMaxProfileLineBytes, 'x')));
    // A section name of blanks only is refused like the empty one in the table.
    EXPECT_FALSE(platform::EraseProfileSection(file_, " "));
    EXPECT_EQ(Slurp(file_), before);
}

// A write carries the old content over into the new file, so a file that cannot be read must make
// the write fail. Taking it for an empty one would lose all its other settings.
TEST_F(PrivateProfile, AFileThatCannotBeReadIsNeverReplaced) {
    // Far larger than any settings file: not one of ours, so neither read nor written.
    const fs::path big = dir_ / "BIG.INI";
    std::ofstream(big) << "[A]\nk=1\n";
    // One byte over 16 MiB. The start still holds a well-formed "k=1", so it is the size and not
    // the text that makes the read give nothing.
    fs::resize_file(big, 16u * 1024u * 1024u + 1u);
    EXPECT_EQ(platform::ReadProfileString(big, "A", "k"), std::nullopt);
    EXPECT_FALSE(platform::WriteProfileString(big, "A", "k", "2"));
    EXPECT_EQ(fs::file_size(big), 16u * 1024u * 1024u + 1u);

    // A folder of the file's name is not overwritten either.
    fs::create_directories(dir_ / "DIR.INI");
    EXPECT_FALSE(platform::WriteProfileString(dir_ / "DIR.INI", "A", "k", "2"));
    EXPECT_TRUE(fs::is_directory(dir_ / "DIR.INI"));

    // With no rights the write must fail rather than start a new file. Once the rights are back,
    // the old value 9 shows that the content survived.
    if (::geteuid() != 0) {  // root reads whatever the mode says
        ::chmod(file_.c_str(), 0);
        EXPECT_FALSE(platform::WriteProfileString(file_, "Options", "fontSize", "1"));
        ::chmod(file_.c_str(), 0644);
        EXPECT_EQ(platform::ReadProfileString(file_, "Options", "fontSize"), "9");
    }
    // No temporary file is left beside the ini files (their lock files stay).
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        // Lock files also begin with a dot and may stay, so they are left out by their ending;
        // another name with a leading dot would be a leftover temporary file.
        if (!name.ends_with("~qvlock")) {
            EXPECT_NE(name.front(), '.') << e.path();
        }
    }
}

}  // namespace

namespace {

// Two threads each write 40 keys of their own to one section, and each write has to keep the rest
// of the file. A write based on content read before the other thread's last one would drop that
// key, and the final count would fall below 2 * 40 = 80.
TEST_F(PrivateProfile, WritersAtTheSameTimeKeepEachOthersValues) {
    auto write = [this](const char* prefix) {
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(platform::WriteProfileString(file_, "Shared", prefix + std::to_string(i), "v"));
    };
    std::thread a(write, "a"), b(write, "b");
    a.join();
    b.join();
    EXPECT_EQ(platform::ReadProfileSection(file_, "Shared").size(), 80u);
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), "250");
}

}  // namespace

namespace {

// The log lines told about damaged lines, by the handler the tests install.
std::vector<std::string> warnings;
// Copies the message, since a string_view does not own its text and may not outlive the call. The
// list has no lock, so tests that count warnings make their reads on one thread.
void Remember(std::string_view message) { warnings.emplace_back(message); }

// A settings file whose good lines sit among lines that cannot be read, each
// line kept with its own line end.
class DamagedProfile : public ::testing::Test {
protected:
    // Writes the damaged lines first, then empties the list and installs the handler, so each test
    // counts warnings from zero.
    void SetUp() override {
        dir_ = FreshFolder("qv_damaged");
        file_ = dir_ / "QV.INI";
        lines_ = {
            "; settings\n",                                              // 1
            "[Options]\n",                                               // 2
            "fontSize = 9\n",                                            // 3
            std::string("bad\0key=1\n", 10),                             // 4: a NUL byte
            "Name=caf\xC3\xA9\n",                                        // 5: UTF-8 reads
            "Latin=caf\xE9\n",                                           // 6: not UTF-8
            "TimerVisible=0\r\n",                                        // 7: its own line end
            "Long=" + std::string(platform::kMaxProfileLineBytes, 'x') + "\n",  // 8: over-long
            "UseSnap=1\n",                                               // 9
            "\n",                                                        // 10
            "[Al\xFFrts]\n",                                             // 11: a section that cannot be read
            "popUp=0\n",                                                 // 12: under it, so in no section
            "\n",                                                        // 13
            "[Livedata]\n",                                              // 14
            "Edge=" + std::string(platform::kMaxProfileLineBytes - 5, 'e') + "\n",  // 15: just fits
            "BarCount=250",                                              // 16: no line end
        };
        std::ofstream(file_, std::ios::binary) << Join(lines_);
        warnings.clear();
        previous_ = platform::SetProfileWarningHandler(&Remember);
    }
    void TearDown() override {
        platform::SetProfileWarningHandler(previous_);
        fs::remove_all(dir_);
    }
    // Puts nothing between the lines, because each one carries its own line end or, like the last,
    // has none.
    static std::string Join(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l;
        return s;
    }
    fs::path dir_, file_;
    std::vector<std::string> lines_;
    platform::ProfileWarningHandler previous_ = nullptr;
};

TEST_F(DamagedProfile, EveryGoodKeyReadsAndEachBadLineIsToldOnce) {
    struct Case { const char* section; const char* key; std::optional<std::string> value; };
    const Case cases[] = {
        {"Options", "fontSize", "9"},
        {"Options", "Name", "caf\xC3\xA9"},
        {"Options", "TimerVisible", "0"},
        {"Options", "UseSnap", "1"},
        {"Livedata", "Edge", std::string(platform::kMaxProfileLineBytes - 5, 'e')},
        {"Livedata", "BarCount", "250"},
        {"Options", "bad", std::nullopt},
        {"Options", "Latin", std::nullopt},
        {"Options", "Long", std::nullopt},
        {"Alerts", "popUp", std::nullopt},
        {"Options", "popUp", std::nullopt},  // not taken for a key of the section above
    };
    // The second pass reads everything again, so that a warning repeated for an unchanged file
    // would show in the count below.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
            EXPECT_EQ(platform::ReadProfileString(file_, c.section, c.key), c.value) << c.section << " " << c.key;
    const std::vector<ProfileEntry> options{{"fontSize", "9"}, {"Name", "caf\xC3\xA9"}, {"TimerVisible", "0"},
                                            {"UseSnap", "1"}};
    EXPECT_EQ(platform::ReadProfileSection(file_, "options"), options);
    EXPECT_EQ(platform::ReadProfileSectionNames(file_), (std::vector<std::string>{"Options", "Livedata"}));

    // One line for the file, naming it, how many lines are skipped and
    // which, however often the file is read.
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the message begins with this text.
    EXPECT_EQ(warnings[0].rfind("Settings file \"" + file_.string() + "\": 4 lines cannot be read and are skipped (", 0),
              0u)
        << warnings[0];
    for (int line : {4, 6, 8, 11})
        EXPECT_NE(warnings[0].find("line " + std::to_string(line) + ":"), std::string::npos) << warnings[0];

    // A line damaged anew tells the file again, once.
    std::ofstream(file_, std::ios::binary | std::ios::app) << "\nmore=\xFF\n";
    for (int pass = 0; pass < 2; ++pass) platform::ReadProfileString(file_, "Options", "fontSize");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("5 lines cannot be read"), std::string::npos) << warnings[1];
}

// Compares whole files byte for byte, so a write that tidied line ends, dropped a damaged line or
// moved a blank one would fail even though the keys still read well.
TEST_F(DamagedProfile, AWriteChangesOnlyItsOwnLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> write;
        // Applied to a copy of the fixture's lines, so each row states only its difference from
        // the file before the write.
        std::function<void(Lines&)> expect;  // the change to the lines the write should make
    };
    const Case cases[] = {
        {"a key rewritten in place keeps its line end",
         [](const fs::path& f) { return platform::WriteProfileString(f, "OPTIONS", "timervisible", "1"); },
         [](Lines& l) { l[6] = "TimerVisible=1\r\n"; }},
        {"a new key goes after the section's last key",
         [](const fs::path& f) { return platform::WriteProfileString(f, "Options", "ShowIndicatorValues", "0"); },
         [](Lines& l) { l.insert(l.begin() + 9, "ShowIndicatorValues=0\n"); }},
        {"the last line gets a line end before a key after it",
         [](const fs::path& f) { return platform::WriteProfileString(f, "Livedata", "MaxBars", "50"); },
         [](Lines& l) { l[15] += "\n"; l.push_back("MaxBars=50\n"); }},
        {"a new section goes at the end",
         [](const fs::path& f) { return platform::WriteProfileString(f, "Alerts", "popUp", "1"); },
         [](Lines& l) { l[15] += "\n"; l.insert(l.end(), {"\n", "[Alerts]\n", "popUp=1\n"}); }},
        {"a key that reads is removed, a damaged line of its name is not",
         [](const fs::path& f) { return platform::DeleteProfileKey(f, "Options", "fontSize") &&
                                        platform::DeleteProfileKey(f, "Options", "Latin"); },
         [](Lines& l) { l.erase(l.begin() + 2); }},
        {"a section replaced keeps the others' damaged lines",
         [](const fs::path& f) { return platform::ReplaceProfileSection(f, "livedata", {{"0", "a"}}); },
         [](Lines& l) { l.resize(14); l.push_back("0=a\n"); }},
        {"a section erased goes with its lines",
         [](const fs::path& f) { return platform::EraseProfileSection(f, "Livedata"); },
         [](Lines& l) { l.resize(13); }},
        {"writing the value it holds leaves the file alone",
         [](const fs::path& f) { return platform::WriteProfileString(f, "Livedata", "BarCount", "250"); },
         [](Lines&) {}},
    };
    for (const auto& c : cases) {
        // Puts the full damaged file back for each row, so the changes do not add up and every
        // expectation can start from lines_.
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << Join(lines_);
        ASSERT_TRUE(c.write(file_)) << c.what;
        Lines want = lines_;
        c.expect(want);
        EXPECT_EQ(Slurp(file_), Join(want)) << c.what;
    }
    // Relies on the last row leaving the file as built. A row placed after it that replaces or
    // erases Livedata would take this key away.
    EXPECT_EQ(platform::ReadProfileString(file_, "Livedata", "BarCount"), "250");
}

// The file starts with the three bytes of a UTF-8 byte order mark. They must not hide the first
// heading from the lookup, and they must still be there after the writes.
TEST(PrivateProfileLines, AddedLinesTakeTheFilesLineEndsAndAMarkIsNoPartOfTheName) {
    const fs::path file = fs::temp_directory_path() / ("qv_lines_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF[A]\r\nk=1\r\n";
    EXPECT_EQ(platform::ReadProfileString(file, "a", "K"), "1");
    ASSERT_TRUE(platform::WriteProfileString(file, "A", "m", "2"));
    ASSERT_TRUE(platform::WriteProfileString(file, "B", "n", "3"));
    // The new key stands straight after k, and the new section after a blank line. Each added
    // line, the blank one included, ends in "\r\n" like the lines already there.
    EXPECT_EQ(Slurp(file), "\xEF\xBB\xBF[A]\r\nk=1\r\nm=2\r\n\r\n[B]\r\nn=3\r\n");
    fs::remove(file);
}

// Headings that differ only in case count as one section, so k and K are the same key written
// twice. Reading gives the later 2; the write changes that same line, keeping its "K", for
// otherwise the value just written would not be the one read back.
TEST(PrivateProfileLines, AKeyWrittenTwiceReadsAsItsLastLineAndThatLineIsRewritten) {
    const fs::path file = fs::temp_directory_path() / ("qv_twice_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(file, std::ios::binary) << "[A]\nk=1\n[a]\nK=2\n";
    EXPECT_EQ(platform::ReadProfileString(file, "A", "k"), "2");
    ASSERT_TRUE(platform::WriteProfileString(file, "A", "k", "3"));
    EXPECT_EQ(Slurp(file), "[A]\nk=1\n[a]\nK=3\n");
    fs::remove(file);
}

}  // namespace

// ---- two programs on one file, and writes that fail ----

#include "platform/range_lock.h"
#include "platform/tests/child_process_support.h"

#include <fcntl.h>

#include <chrono>
#include <random>

namespace {

// One of two writer processes: distinct keys in bursts for the time given,
// then the keys whose writes were acknowledged, one a line.
TEST(ProfileWriterChild, WritesItsKeysInBursts) {
    // In an ordinary run this setting is empty and the test skips itself. The check has to come
    // before the number is parsed, since std::stoi throws on empty text.
    const std::string file = child_process::ChildSetting("QV_PROFILE_WRITER_FILE");
    if (file.empty()) GTEST_SKIP() << "run by TwoProcesses.WritingOneFileLoseNoAcknowledgedKey";
    const std::string prefix = child_process::ChildSetting("QV_PROFILE_WRITER_PREFIX");
    const int ms = std::stoi(child_process::ChildSetting("QV_PROFILE_WRITER_MS"));
    std::ofstream acknowledged(child_process::ChildSetting("QV_PROFILE_WRITER_ACKS"));
    // Seeded with the process id, so the two writers pause differently and their bursts meet in
    // changing ways.
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int n = 0;
    while (std::chrono::steady_clock::now() < end) {
        // n runs on from burst to burst, so keys do not repeat: a0 to a9, then a10 to a19. The
        // time is looked at only between bursts, and a burst once begun is finished.
        for (int burst = 0; burst < 10; ++burst, ++n) {
            const std::string key = prefix + std::to_string(n);
            // A key is noted only after its write reported success, which lets the parent demand
            // every noted key. The value is made from the key, "va12" for a12, so a mixed-up value
            // would show as well.
            if (platform::WriteProfileString(file, "Shared", key, "v" + key)) acknowledged << key << "\n";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 5));
    }
}

// Runs this test program twice more as writers on one file, then checks their lists of
// acknowledged keys against what the file holds.
TEST(TwoProcesses, WritingOneFileLoseNoAcknowledgedKey) {
    const fs::path dir = FreshFolder("qv_two_writers");
    const fs::path file = dir / "QV.INI";
    std::ofstream(file) << "[Livedata]\nBarCount=250\n";
    std::vector<pid_t> children;
    // Both children are started before either is waited for, so their 3 seconds overlap. Each gets
    // its own prefix and its own list, a.acks or b.acks.
    for (const char* prefix : {"a", "b"})
        children.push_back(child_process::StartSelf("ProfileWriterChild.*",
                                                    {{"QV_PROFILE_WRITER_FILE", file.string()},
                                                     {"QV_PROFILE_WRITER_PREFIX", prefix},
                                                     {"QV_PROFILE_WRITER_MS", "3000"},
                                                     {"QV_PROFILE_WRITER_ACKS", (dir / prefix).string() + ".acks"}}));
    for (pid_t child : children) {
        ASSERT_GT(child, 0);
        EXPECT_EQ(child_process::WaitChild(child), 0);
    }
    size_t acknowledged = 0;
    for (const char* prefix : {"a", "b"}) {
        std::ifstream acks((dir / prefix).string() + ".acks");
        std::string key;
        size_t mine = 0;
        while (std::getline(acks, key)) {
            ++mine;
            EXPECT_EQ(platform::ReadProfileString(file, "Shared", key), "v" + key) << "acknowledged, then lost";
        }
        // A child that skipped its work would also exit with 0, so the number of its keys shows
        // that it really wrote.
        EXPECT_GT(mine, 20u) << prefix << " wrote next to nothing";
        acknowledged += mine;
    }
    // The counts must match both ways: fewer keys mean a lost one, more mean a write that reached
    // the file though it was reported as failed.
    EXPECT_EQ(platform::ReadProfileSection(file, "Shared").size(), acknowledged);
    EXPECT_EQ(platform::ReadProfileString(file, "Livedata", "BarCount"), "250");
    fs::remove_all(dir);
}

// Holds the lock through a descriptor of its own while a thread writes. Both are in one process,
// so the test needs a lock that belongs to the open file and not to the process; with the latter
// the writer would not wait.
TEST_F(PrivateProfile, AWriteWaitsForTheLockAndNeverGoesWithoutIt) {
    ASSERT_TRUE(platform::WriteProfileString(file_, "Options", "first", "1"));  // the lock file is there now
    const std::string before = Slurp(file_);
    std::vector<fs::path> locks;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().find("lock") != std::string::npos) locks.push_back(e.path());
    // The lock file is found by its name, and exactly one must be there; with another the test
    // could hold one the writer does not use.
    ASSERT_EQ(locks.size(), 1u);
    // Another program's writer holds it.
    const int held = ::open(locks[0].c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(platform::LockRange(held, 0, 0, platform::TLockKind::kExclusive));
    bool written = false;
    std::thread writer([&] { written = platform::WriteProfileString(file_, "Options", "second", "2"); });
    // Gives the writer time to reach the lock. The content must still be the old one, and only
    // closing the descriptor lets the write go on.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Slurp(file_), before) << "written without the lock";
    ::close(held);  // releases it
    // The join comes before written is read, since the flag is a plain bool set by the other
    // thread.
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(platform::ReadProfileString(file_, "Options", "second"), "2");
}

// Records what the notifier is told.
class TRecordingNotifier final : public platform::IProfileWriteNotifier {
public:
    // Members are built in the order they are declared, so both lists exist before previous_ is
    // set and the notifier is installed. The destructor puts the previous one back, so nested
    // notifiers must end in reverse order.
    TRecordingNotifier() : previous_(platform::SetProfileWriteNotifier(this)) {}
    ~TRecordingNotifier() override { platform::SetProfileWriteNotifier(previous_); }
    void Tell(const std::string& message) override { told.push_back(message); }
    void Log(const std::string& message) override { logged.push_back(message); }
    std::vector<std::string> told, logged;

private:
    platform::IProfileWriteNotifier* previous_;
};

// Makes writes fail in two ways on a small disk of its own and counts the messages: the user is
// told once per file, while the log gets each failure.
TEST(ProfileWriteFailures, AreToldOncePerFileAndLoggedEachTime) {
    struct Case { const char* name; bool read_only; const char* reason; };
    const Case cases[] = {
        {"full disk", false, "No space left on device"},
        {"read-only file system", true, "Read-only file system"},
    };
    for (const Case& c : cases) {
        child_process::TSmallDisk disk("qv_profile_disk");
        if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
        const fs::path qv = disk.Folder() / "QV.INI", desk = disk.Folder() / "QvDesk.Ini";
        // Both files have to be written before the disk is filled or made read-only, as they could
        // not be made afterwards.
        std::ofstream(qv) << "[Open]\nOpenLast=0\n";
        std::ofstream(desk) << "[A]\nk=1\n";
        // Remounting changes the flags of the disk already mounted at that folder, so the files
        // just written stay in place.
        if (c.read_only) ASSERT_EQ(::mount(nullptr, disk.Folder().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        else disk.Fill();
        TRecordingNotifier notifier;
        // Three failed writes and one failed delete on the same file must give one told message
        // and four logged ones.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(platform::WriteProfileString(qv, "Open", "OpenLast", "1")) << c.name;
        EXPECT_FALSE(platform::DeleteProfileKey(qv, "Open", "OpenLast")) << c.name;
        ASSERT_EQ(notifier.told.size(), 1u) << c.name;
        EXPECT_EQ(notifier.logged.size(), 4u) << c.name;
        const std::string& m = notifier.told[0];
        EXPECT_NE(m.find(qv.string()), std::string::npos) << m;
        EXPECT_NE(m.find(c.reason), std::string::npos) << m;
        EXPECT_NE(m.find("settings made now will not be kept"), std::string::npos) << m;
        // Another file is told of on its own.
        EXPECT_FALSE(platform::WriteProfileString(desk, "A", "k", "2"));
        EXPECT_EQ(notifier.told.size(), 2u) << c.name;
        // What was stored is as it was, and nothing was left beside it.
        EXPECT_EQ(Slurp(qv), "[Open]\nOpenLast=0\n") << c.name;
        EXPECT_EQ(Slurp(desk), "[A]\nk=1\n") << c.name;
        for (const auto& e : fs::directory_iterator(disk.Folder()))
            EXPECT_EQ(e.path().filename().string().find("qvtmp"), std::string::npos) << e.path();
        // A refused text is the caller's fault, not the disk's: not told.
        EXPECT_FALSE(platform::WriteProfileString(qv, "Open", "bad\nkey", "1"));
        // Four failures on the first file and one on the second make 5; the key with a line break
        // is refused without adding a sixth.
        EXPECT_EQ(notifier.logged.size(), 5u) << c.name;
    }
}

}  // namespace

// A password goes into the settings file with a write that makes the file
// its owner's alone from the first byte of the new content, also when the
// value was there already in a file open to others; every later write keeps
// it so, under either mask.
TEST_F(PrivateProfile, APasswordMakesTheFileOwnerOnlyFromItsFirstByte) {
    // A new file's rights are usually cut by the mask, so 0600 under both 022 and 0 shows that the
    // writer asks for these rights itself.
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
        // The pass before left the file at 0600, so it is opened to others again; otherwise the
        // second pass would prove nothing.
        ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
        // Declared outside the block so that the watch ends, and the old mask is back, before the
        // results are checked.
        std::vector<part_file_modes::TSeen> seen;
        {
            part_file_modes::TWatch watch(mask);
            // In the second pass the password is already there with the same value. The file must
            // still be rewritten, because its rights are wider than asked for.
            ASSERT_TRUE(platform::WriteProfileStrings(file_, "FTP", {{"SMTPPassword", "s3cret"}},
                                                      platform::TFileAccess::kOwnerOnly));
            // The mask goes into the value, "mail18" for octal 022 and "mail0" for 0, so the text
            // differs in each pass. An unchanged value would leave the file alone, and the second
            // temporary file expected below would not appear.
            ASSERT_TRUE(platform::WriteProfileString(file_, "FTP", "SMTPServer", "mail" + std::to_string(mask)));
            seen = watch.Seen();
        }
        ASSERT_EQ(seen.size(), 2u) << "mask " << mask;
        for (const auto& s : seen) EXPECT_EQ(s.mode, 0600u) << "mask " << mask;
        struct stat st {};
        ASSERT_EQ(::stat(file_.c_str(), &st), 0);
        // Masking with 07777 drops the file type bits and keeps the rights together with the
        // set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "mask " << mask;
        EXPECT_EQ(platform::ReadProfileString(file_, "FTP", "SMTPPassword").value_or(""), "s3cret");
    }
}

// Settings that hold a password are their owner's alone from the first byte
// of any rewrite, whatever the write is about and under either mask; an
// empty password is no secret and leaves the file's rights as they were.
TEST_F(PrivateProfile, ARewriteOfSettingsHoldingAPasswordMakesThemOwnerOnly) {
    struct Case {
        const char* content;
        mode_t mode_after;
    };
    // The rows vary section, key name, case and quoting. In the last one both passwords are empty,
    // one written as a pair of quotes, so the file keeps its 0644.
    const Case cases[] = {
        {"[FTP]\nSMTPPassword=s3cret\n", 0600},
        {"[ftp]\npassword = \"x\"\n", 0600},
        {"[Winros]\nInternetPassword=pw\n", 0600},
        {"[FTP]\nSMTPPassword=\nPassword=\"\"\n", 0644},
    };
    for (const Case& c : cases)
        for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
            std::ofstream(file_, std::ios::trunc) << c.content;
            // Truncating a file does not change its rights, so the 0600 left by an earlier pass
            // has to be undone here.
            ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
            std::vector<part_file_modes::TSeen> seen;
            {
                part_file_modes::TWatch watch(mask);
                // None of the contents has this section, so the write changes the text and makes
                // one temporary file. It names no password and asks for no special rights; the
                // 0600 must follow from what the file already holds.
                ASSERT_TRUE(platform::WriteProfileString(file_, "options", "TimerVisible", "0"));
                seen = watch.Seen();
            }
            ASSERT_EQ(seen.size(), 1u) << c.content;
            // For the last row 0644 is expected under mask 0 as well, so the rights come from the
            // replaced file and not from the mask.
            EXPECT_EQ(seen[0].mode, c.mode_after) << c.content << " mask " << mask;
            struct stat st {};
            ASSERT_EQ(::stat(file_.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode_after) << c.content << " mask " << mask;
        }
}

// The lock file beside the settings is the user's alone, under any mask. One
// that others could open (an older build's, another user's, a link) is
// replaced before it is used: a lock held on it by someone else neither
// delays the user's write nor makes it fail, and a link's target is left
// alone.
TEST_F(PrivateProfile, TheLockFileIsTheUsersAloneAndAnotherOneDelaysNothing) {
    const fs::path lock = dir_ / ".QV.INI~qvlock";
    // Uses lstat, which looks at the link itself. With stat, a link left in place would pass as
    // the regular file it points to.
    const auto lock_mode = [&] {
        struct stat st {};
        EXPECT_EQ(::lstat(lock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        return st.st_mode & 07777;
    };
    {
        // With an empty mask nothing is taken from the rights asked for, so the 0600 checked below
        // must come from the writer.
        const mode_t old_mask = ::umask(0);
        EXPECT_TRUE(platform::WriteProfileString(file_, "Options", "first", "1"));
        ::umask(old_mask);
    }
    EXPECT_EQ(lock_mode(), 0600u);

    const fs::path target = dir_ / "elsewhere";
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: cannot be made here (not root)
    };
    // The rows run in order on one lock file, each starting from the one the write before it left.
    // Giving the file to another user works only as root; elsewhere that row is skipped. The link
    // row removes the lock file first, since a link cannot be made over an existing name.
    const Case cases[] = {
        {"open to others", [&] { return ::chmod(lock.c_str(), 0644) == 0; }},
        {"another user's",
         [&] { return ::geteuid() == 0 && ::chmod(lock.c_str(), 0666) == 0 && ::chown(lock.c_str(), 65534, 65534) == 0; }},
        {"a link",
         [&] {
             std::ofstream(target) << "not a lock";
             ::chmod(target.c_str(), 0666);
             fs::remove(lock);
             fs::create_symlink(target, lock);
             return true;
         }},
    };
    for (const Case& c : cases) {
        if (!c.make()) {
            std::cout << "skipped: " << c.name << " (not root)\n";
            continue;
        }
        // Someone else holds a lock on it, as long as the write may wait.
        const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0) << c.name;
        // Taken through a descriptor opened for reading only, as anyone with read rights could do.
        // In the link row the open follows the link, so the lock lies on the target.
        ASSERT_TRUE(platform::LockRange(held, 0, 0, platform::TLockKind::kShared)) << c.name;
        const auto start = std::chrono::steady_clock::now();
        // The row's name serves as the key, so each write adds a new line and cannot be passed
        // over as unchanged.
        EXPECT_TRUE(platform::WriteProfileString(file_, "Options", c.name, "1")) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        ::close(held);
        EXPECT_EQ(platform::ReadProfileString(file_, "Options", c.name), "1") << c.name;
        EXPECT_EQ(lock_mode(), 0600u) << c.name;
    }
    // Had the writer followed the link and used the target as its lock file, this file would be
    // the one at risk; its content must be untouched.
    EXPECT_EQ(Slurp(target), "not a lock");
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        // The lock files that were replaced must be gone too, not set aside under another name.
        EXPECT_TRUE(name == "QV.INI" || name == ".QV.INI~qvlock" || name == "elsewhere") << name;
    }
}
