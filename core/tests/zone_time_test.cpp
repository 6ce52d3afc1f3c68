// Named zones' offsets and wall-clock times: the system's zone database, zone
// files built here byte by byte (a rule text after the transitions, a
// southern-hemisphere rule, a damaged file), names that are no zone, and the
// computer's local time both ways.
#include "core/zone_time.h"

#include "common/civil_date.h"
#include "core/tests/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zone_time_test {

namespace fs = std::filesystem;

int64_t Utc(int y, int m, int d, int h, int min) {
    return civil::DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) * 86400 + h * 3600 + min * 60;
}

std::string Big(int64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

struct TType {
    int32_t offset;
    bool dst;
};

// A version 2 zone file: the same transitions in the 32-bit and the 64-bit
// block, then the rule text.
std::string ZoneFile(const std::vector<int64_t>& times, const std::vector<int>& types_of, const std::vector<TType>& types,
                     const std::string& rule) {
    const std::string names("ZZZ\0", 4);
    const auto block = [&](int time_bytes) {
        std::string b = "TZif2" + std::string(15, '\0');
        for (std::size_t count : {std::size_t{0}, std::size_t{0}, std::size_t{0}, times.size(), types.size(), names.size()})
            b += Big(static_cast<int64_t>(count), 4);
        for (int64_t t : times) b += Big(t, time_bytes);
        for (int i : types_of) b += static_cast<char>(i);
        for (const TType& t : types) b += Big(t.offset, 4) + static_cast<char>(t.dst) + '\0';
        return b + names;
    };
    return block(4) + block(8) + "\n" + rule + "\n";
}

class ZoneTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_zones_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Test");
        const char* previous = std::getenv("TZDIR");
        had_tzdir_ = previous != nullptr;
        if (previous) previous_tzdir_ = previous;
    }
    void TearDown() override {
        if (had_tzdir_) ::setenv("TZDIR", previous_tzdir_.c_str(), 1);
        else ::unsetenv("TZDIR");
        fs::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / "Test" / name, std::ios::binary) << bytes;
    }
    void UseBuiltZones() { ::setenv("TZDIR", dir_.c_str(), 1); }

    fs::path dir_;
    bool had_tzdir_ = false;
    std::string previous_tzdir_;
};

TEST_F(ZoneTimeTest, OffsetsOfTheSystemZones) {
    struct Case {
        const char* zone;
        int64_t at;
        int32_t offset;
    };
    const Case kCases[] = {
        {"US/Eastern", Utc(2024, 1, 5, 13, 0), -5 * 3600},
        {"US/Eastern", Utc(2024, 7, 1, 13, 0), -4 * 3600},
        {"America/New_York", Utc(2045, 7, 1, 13, 0), -4 * 3600},   // beyond the listed transitions
        {"America/New_York", Utc(2045, 12, 1, 13, 0), -5 * 3600},
        {"Europe/London", Utc(2026, 12, 11, 9, 0), 0},
        {"Asia/Kolkata", Utc(2026, 12, 11, 9, 0), 19800},
        {"Australia/Sydney", Utc(2026, 1, 15, 0, 0), 11 * 3600},
        {"UTC", Utc(2026, 1, 15, 0, 0), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.at));
        ASSERT_TRUE(ZoneOffsetAt(c.zone, c.at).has_value());
        EXPECT_EQ(*ZoneOffsetAt(c.zone, c.at), c.offset);
    }
    for (const char* name : {"Nowhere/Land", "../../etc/passwd", "/etc/localtime", "US//Eastern", "", "US/Eastern/"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZoneOffsetAt(name, 0).has_value());
        EXPECT_FALSE(ZoneWallTimeToUnix(name, 0).has_value());
    }
}

TEST_F(ZoneTimeTest, WallTimesInAZoneAreInstants) {
    struct Case {
        int64_t wall;
        int64_t instant;
    };
    const Case kCases[] = {
        {Utc(2026, 12, 11, 9, 30), Utc(2026, 12, 11, 14, 30)},
        {Utc(2024, 7, 1, 9, 30), Utc(2024, 7, 1, 13, 30)},
        // 02:30 on the day the clocks go forward does not exist: the
        // standard offset in force before it is taken.
        {Utc(2024, 3, 10, 2, 30), Utc(2024, 3, 10, 7, 30)},
        // 01:30 on the day they go back comes twice: the first.
        {Utc(2024, 11, 3, 1, 30), Utc(2024, 11, 3, 5, 30)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.wall);
        EXPECT_EQ(ZoneWallTimeToUnix("US/Eastern", c.wall), std::optional<int64_t>(c.instant));
    }
}

TEST_F(ZoneTimeTest, BuiltZoneFilesAndTheirRules) {
    // One transition in 2000 into a zone whose rule text then holds.
    Write("North", ZoneFile({Utc(2000, 1, 1, 0, 0)}, {0}, {{-5 * 3600, false}}, "EST5EDT,M3.2.0,M11.1.0"));
    Write("South", ZoneFile({Utc(2000, 1, 1, 0, 0)}, {0}, {{10 * 3600, false}}, "AEST-10AEDT,M10.1.0,M4.1.0/3"));
    Write("Fixed", ZoneFile({}, {}, {{19800, false}}, "<+0530>-5:30"));
    // No transitions at all: the daylight rule holds from the start.
    Write("Ruled", ZoneFile({}, {}, {{-5 * 3600, false}}, "EST5EDT,M3.2.0,M11.1.0"));
    // Two transitions and no rule: the last type holds after them.
    Write("Listed", ZoneFile({Utc(2001, 1, 1, 0, 0), Utc(2002, 1, 1, 0, 0)}, {1, 0},
                             {{3600, false}, {7200, true}}, ""));
    const std::string whole = ZoneFile({Utc(2000, 1, 1, 0, 0)}, {0}, {{3600, false}}, "");
    Write("Short", whole.substr(0, 50));
    Write("Text", "this is no zone file at all, only words and more words");
    UseBuiltZones();
    struct Case {
        const char* zone;
        int64_t at;
        int32_t offset;
    };
    const Case kCases[] = {
        {"Test/North", Utc(2030, 3, 10, 6, 59), -5 * 3600},   // 01:59 EST, the second Sunday of March
        {"Test/North", Utc(2030, 3, 10, 7, 0), -4 * 3600},
        {"Test/North", Utc(2030, 11, 3, 5, 59), -4 * 3600},   // the first Sunday of November
        {"Test/North", Utc(2030, 11, 3, 6, 0), -5 * 3600},
        {"Test/North", Utc(1999, 6, 1, 0, 0), -5 * 3600},     // before the first transition
        {"Test/South", Utc(2030, 1, 15, 0, 0), 11 * 3600},
        {"Test/South", Utc(2030, 7, 15, 0, 0), 10 * 3600},
        {"Test/South", Utc(2030, 12, 31, 23, 0), 11 * 3600},
        {"Test/Fixed", Utc(2030, 7, 15, 0, 0), 19800},
        {"Test/Ruled", Utc(2030, 7, 15, 0, 0), -4 * 3600},
        {"Test/Ruled", Utc(2030, 12, 15, 0, 0), -5 * 3600},
        {"Test/Ruled", Utc(1960, 7, 15, 0, 0), -4 * 3600},
        {"Test/Listed", Utc(2001, 6, 1, 0, 0), 7200},
        {"Test/Listed", Utc(2030, 6, 1, 0, 0), 3600},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.at));
        EXPECT_EQ(ZoneOffsetAt(c.zone, c.at), std::optional<int32_t>(c.offset));
    }
    EXPECT_FALSE(ZoneOffsetAt("Test/Short", 0).has_value());
    EXPECT_FALSE(ZoneOffsetAt("Test/Text", 0).has_value());
    EXPECT_FALSE(ZoneOffsetAt("Test/Missing", 0).has_value());
}

TEST_F(ZoneTimeTest, LocalTimeBothWays) {
    const TScopedTimeZone zone("America/New_York");
    const double local = static_cast<double>(civil::SerialFromYmd(2024, 1, 5)) + civil::SerialTime(8, 30);
    EXPECT_EQ(LocalSerialToUnix(local), Utc(2024, 1, 5, 13, 30));
    EXPECT_NEAR(UnixToLocalSerial(Utc(2024, 1, 5, 13, 30)), local, 1e-9);
}

}  // namespace zone_time_test
