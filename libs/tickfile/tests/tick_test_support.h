// tick_test_support.h — a temporary folder per test and days of ticks made
// from short descriptions, over the byte-level writer of tick_file_builder.h.
#pragma once
#include "libs/tickfile/tests/tick_file_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace ticktest {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        // A short name: a folder link inside a tick file holds 48 characters.
        char name[16];
        std::snprintf(name, sizeof name, "tt%08x", static_cast<unsigned>(rd()));
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Ticks at the given HHMM times and prices (in units), 100 shares each.
inline std::vector<Tick> Ticks(std::initializer_list<std::pair<int, int64_t>> list) {
    std::vector<Tick> out;
    for (const auto& [hhmm, units] : list) out.push_back({Minute(hhmm), units, 100});
    return out;
}

// A day session of ticks.
inline Day DayOf(int date, const std::vector<Tick>& ticks, bool volumes = true) {
    Day d;
    d.date = date;
    d.day = MakePart(ticks, volumes);
    d.volumes = volumes;
    return d;
}

// A day of both sessions.
inline Day DayOf(int date, std::optional<Part> evening, std::optional<Part> day, bool volumes) {
    Day d;
    d.date = date;
    d.evening = std::move(evening);
    d.day = std::move(day);
    d.volumes = volumes;
    return d;
}

}  // namespace ticktest
