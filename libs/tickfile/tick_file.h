// tick_file.h — one tick file as stored: its 146-byte header, the year
// indexes that point at each day's record, a day's header and part headers,
// and the tick blocks that follow them. Finding a day follows the file's link
// to a continuation file, a bounded number of times and never round a loop.
#pragma once
#include "libs/tickfile/byte_source.h"
#include "libs/tickfile/tmtick32.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tmtick {

// Day-header flags.
inline constexpr uint8_t kDayEvening = 0x01;
inline constexpr uint8_t kDayDay = 0x02;
inline constexpr uint8_t kDayVolume = 0x04;
inline constexpr uint8_t kDayTicks32 = 0x08;
inline constexpr uint8_t kDayDenominator16 = 0x10;
inline constexpr uint8_t kDayOpen32 = 0x20;
inline constexpr uint8_t kDayDeltas16 = 0x40;
inline constexpr uint8_t kDayDeltas32 = 0x80;

// Block flags.
inline constexpr uint8_t kBlockEvening = 0x01;
inline constexpr uint8_t kBlockOwnCount = 0x02;
inline constexpr uint8_t kBlockVolume = 0x08;
inline constexpr uint8_t kBlockMultiplier = 0x10;
inline constexpr uint8_t kBlockMultiplier8 = 0x20;
inline constexpr uint8_t kBlockSteps = 0x40;
inline constexpr uint8_t kBlockSteps8 = 0x80;

inline constexpr int kMaxBlockTicks = TT_MAX_BLOCK_TICKS;

// One session of a day as its part header stores it.
struct TPartHeader {
    bool present = false;
    int32_t ticks = 0;
    int first_time = 0;       // HHMM
    int denominator = 1;      // always >= 1 in a record that was accepted
    int64_t open_units = 0;
    int64_t high_delta = 0;
    int64_t low_delta = 0;
    int64_t close_delta = 0;
    int64_t volume = 0;       // shares
    int volume_unit = 0;      // 100 when the day stores volumes

    int Blocks() const noexcept { return static_cast<int>((static_cast<int64_t>(ticks) + kMaxBlockTicks - 1) / kMaxBlockTicks); }
    int FirstMinute() const noexcept { return first_time / 100 * 60 + first_time % 100; }
};

struct TDayRecord {
    uint8_t marker = 0;
    int date = 0;
    uint8_t flags = 0;
    int price_scale = 0;
    TPartHeader evening;
    TPartHeader day;
    uint64_t blocks_offset = 0;  // the first tick block (the evening's, when present)
};

struct TBlock {
    uint8_t flags = 0;
    int count = 0;
    std::vector<uint8_t> price;
    std::vector<uint8_t> volume;
    uint64_t next_offset = 0;
};

class TTickFile {
public:
    explicit TTickFile(std::unique_ptr<TByteSource> source) : source_(std::move(source)) {}
    // Opens a native path found without regard to case; null when missing.
    // `found`, when given, receives the path as found.
    static std::unique_ptr<TTickFile> Open(const std::string& native_path, std::string* found = nullptr);

    // The 146 header bytes; false on a short file.
    bool ReadHeader(TickFileHeader& out);
    // The day's record within this file only (no links); false when absent
    // or when its stored header does not describe `date`.
    bool FindDay(const TickFileHeader& header, int date, TDayRecord& out);
    // One block at offset; 0, or TT_ERR_STREAM when truncated or malformed.
    // `want_volume` false skips reading the volume stream.
    int ReadBlock(uint64_t offset, int part_ticks, bool want_volume, TBlock& out);
    // Offsets of the day's blocks: evening blocks first, then the day's.
    // 0, or TT_ERR_STREAM when a block header is cut short.
    int BlockOffsets(const TDayRecord& day, std::vector<uint64_t>& evening, std::vector<uint64_t>& day_blocks);

private:
    bool ReadPart(uint64_t& offset, uint8_t flags, TPartHeader& part);
    std::unique_ptr<TByteSource> source_;
};

// The result of looking a day up through a file and its continuations.
struct TDayLookup {
    int status = 0;                      // 1 found, 0 not found, TT_ERR_LINK, TT_ERR_DATE
    std::shared_ptr<TTickFile> file;     // the file that holds the day
    TickFileHeader header{};             // that file's header
    TDayRecord day;
};

// The tick files one call has looked in while it asks for day after day (a
// year of bars, a roll rule over several contracts): each path is opened, or
// found missing, once in the call rather than once a day. Files changed
// during the call are read as they were opened.
struct TChainFiles {
    struct TOpened {
        std::shared_ptr<TTickFile> file;  // null: the path names no file
        std::string found;                // the path as found without regard to case
    };
    std::map<std::string, TOpened> by_path;
};

// Finds `date` (YYMMDD or YYYYMMDD) for the tick file `path`: weekends are
// never searched, a per-year file's name takes the date's year, and a day
// missing from a file is looked for in its continuation. `files`, when
// given, keeps the files looked in for the next days of the same call.
TDayLookup FindDayInChain(const std::string& path, int date, TChainFiles* files = nullptr);

// The same over a single file in memory, without links.
TDayLookup FindDayInMemory(const uint8_t* data, size_t size, int date);

// Turns a stored path into a native one: backslashes become slashes and a
// drive letter is dropped.
std::string NativePath(std::string_view stored);

// The path a link text leads to from the file at `from`: relative links
// start in that file's folder; a folder link gets `name` appended.
std::string LinkTarget(std::string_view link, const std::string& from, const std::string& name);

// The link text of a header (up to its first zero byte or its 49 bytes).
std::string LinkText(const TickFileHeader& header);

// The header of the tick file at `path`; a linked continuation file widens
// its first date downwards and its last date upwards. False (out zeroed) when
// the 146 bytes cannot be read.
bool ReadFileHeader(const std::string& path, TickFileHeader& out);

// True when the tick file at `path` exists (found without regard to case).
bool TickFileExists(const std::string& path);

// The public record of a day.
void FillDayHeader(const TDayRecord& day, TickDayHeader& out);

}  // namespace tmtick
