// tick_file.cpp — see tick_file.h.
#include "libs/tickfile/tick_file.h"

#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tick_file_name.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

namespace fs = std::filesystem;

namespace tmtick {
namespace {

// Finds a trading day in a tick file and reads its part headers and block streams, leaving the
// bits for the decoder. FindDay goes from the header's year index through a year table to the
// day's record, and ReadPart moves a shared offset across the part headers to the first block.
// ReadBlock and BlockOffsets continue from there, each block's sizes leading to the next.
// FindDayInChain wraps this in a walk over linked files, while FillDayHeader converts a found
// record to the public structure. Numbers are read byte by byte as little-endian, so host byte
// order does not matter for them.
int64_t Le(const uint8_t* p, int bytes) noexcept {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// Extends the sign of a value read by Le: two bytes holding 65534 become 65534 - 65536 = -2. The
// width must stay below 8 bytes, or the shifted sign would not fit.
int64_t Signed(int64_t v, int bytes) noexcept {
    const int64_t sign = int64_t{1} << (bytes * 8 - 1);
    return (v & sign) ? v - 2 * sign : v;
}

int32_t ClampToInt32(int64_t v) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The years a day header can name: its year byte is read unsigned, so days up
// to 2155 are representable; other years are refused rather than wrapped.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 1900 + 255;

}  // namespace

// Returns null for an empty path, a missing file or anything but a regular file. found_path is
// written just on success and receives the path as matched on disk, which may differ in case from
// the one asked for.
std::unique_ptr<TTickFile> TTickFile::Open(const std::string& native_path, std::string* found_path) {
    if (native_path.empty()) return nullptr;
    const auto found = platform::FindPathNoCase(native_path);
    std::error_code ec;
    if (!found || !fs::is_regular_file(*found, ec)) return nullptr;
    auto source = TFileSource::Open(found->string());
    if (!source) return nullptr;
    if (found_path) *found_path = found->string();
    return std::make_unique<TTickFile>(std::move(source));
}

bool TTickFile::ReadHeader(TickFileHeader& out) {
    // The bytes are read straight into the structure, so its size must match the stored header
    // exactly; a change in packing or fields stops the build here.
    static_assert(sizeof(TickFileHeader) == 146);
    return source_->ReadAt(0, &out, sizeof out);
}

// Reads one part header at offset and moves offset past it, ready for whatever follows. The day's
// flags choose the field widths, so both parts of a day share one layout. present is set last,
// after the checks have passed.
bool TTickFile::ReadPart(uint64_t& offset, uint8_t flags, TPartHeader& part) {
    const int ticks_w = (flags & kDayTicks32) ? 4 : 2;
    const int denom_w = (flags & kDayDenominator16) ? 2 : 1;
    const int open_w = (flags & kDayOpen32) ? 4 : 2;
    const int delta_w = (flags & kDayDeltas32) ? 4 : (flags & kDayDeltas16) ? 2 : 1;
    // The sum runs from 10 bytes with the narrowest fields to 24 with the widest, which fits the
    // buffer below. Wider fields would need a larger buffer.
    const int fixed = ticks_w + 2 + denom_w + open_w + 3 * delta_w;
    uint8_t buf[32];
    if (!source_->ReadAt(offset, buf, static_cast<size_t>(fixed))) return false;
    const uint8_t* p = buf;
    // A 16-bit count is unsigned and reaches 65535, while a 32-bit one is signed, so that a
    // negative count can be refused below.
    const int64_t ticks = ticks_w == 4 ? Signed(Le(p, 4), 4) : Le(p, 2);
    p += ticks_w;
    const int64_t time = Le(p, 2);
    p += 2;
    const int64_t denom = Signed(Le(p, denom_w), denom_w);
    p += denom_w;
    part.open_units = Signed(Le(p, open_w), open_w);
    p += open_w;
    part.high_delta = Signed(Le(p, delta_w), delta_w);
    part.low_delta = Signed(Le(p + delta_w, delta_w), delta_w);
    part.close_delta = Signed(Le(p + 2 * delta_w, delta_w), delta_w);
    offset += static_cast<uint64_t>(fixed);
    part.volume = 0;
    part.volume_unit = 0;
    if (flags & kDayVolume) {
        uint8_t v[4];
        if (!source_->ReadAt(offset, v, 2)) return false;
        offset += 2;
        int64_t stored = Le(v, 2);
        // 0xFFFF is not a volume but announces a 4-byte value after it. Volumes are stored in
        // hundreds: 250 means 25000 shares.
        if (stored == 0xFFFF) {
            if (!source_->ReadAt(offset, v, 4)) return false;
            offset += 4;
            stored = Signed(Le(v, 4), 4);
        }
        part.volume = stored * 100;
        part.volume_unit = 100;
    }
    // A count or denominator no writer produces would make every later step
    // meaningless; such a day is treated as absent.
    if (ticks < 0 || denom < 1) return false;
    part.ticks = static_cast<int32_t>(ticks);
    part.first_time = static_cast<int>(time);
    part.denominator = static_cast<int>(denom);
    part.present = true;
    return true;
}

// False covers both an absent day and a record that fails its checks; the caller cannot tell them
// apart. out is reset first, so nothing from an earlier lookup survives.
bool TTickFile::FindDay(const TickFileHeader& header, int date, TDayRecord& out) {
    out = TDayRecord{};
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (header.level / 10 > 1) return false;
    // The slot is the last digit of the year, so 2013 and 2023 share slot 3. The year stored at
    // the start of the table must therefore be compared before its entries are used.
    const int32_t index = header.yearIndex[year % 10];
    if (index <= 0) return false;
    uint8_t b[8];
    if (!source_->ReadAt(static_cast<uint64_t>(index), b, 2) || Le(b, 2) != year) return false;
    // After the 2-byte year come 12 months of 31 three-byte entries, 93 bytes a month whatever its
    // length. For 15 March the offset is 2 + 186 + 42 = 230 bytes into the table.
    const uint64_t entry = static_cast<uint64_t>(index) + 2 + 93 * static_cast<uint64_t>(month - 1) + 3 * static_cast<uint64_t>(day - 1);
    if (!source_->ReadAt(entry, b, 3)) return false;
    const uint64_t record = static_cast<uint64_t>(Le(b, 3));
    if (record == 0) return false;
    if (!source_->ReadAt(record, b, 8)) return false;
    if (b[3] == 0) return false;
    // The record repeats its own date, with the year counted from 1900: byte 124 means 2024. A
    // mismatch shows that the entry leads to something other than this day.
    if (19000000 + 10000 * static_cast<int>(b[6]) + 100 * b[4] + b[5] != date) return false;
    out.marker = b[3];
    out.date = date;
    out.flags = b[7];
    out.price_scale = header.priceScale;
    uint64_t offset = record + 8;
    // The evening header is stored before the day header, and the second read starts where the
    // first ended. Swapping these lines would misread both parts and the start of the blocks.
    if ((out.flags & kDayEvening) && !ReadPart(offset, out.flags, out.evening)) return false;
    if ((out.flags & kDayDay) && !ReadPart(offset, out.flags, out.day)) return false;
    out.blocks_offset = offset;
    return true;
}

// A block header is a flag byte, an optional tick count, the price size and an optional volume
// size, 7 bytes at most. Without its own count the block takes part_ticks. On failure out may be
// partly overwritten.
int TTickFile::ReadBlock(uint64_t offset, int part_ticks, bool want_volume, TBlock& out) {
    uint8_t h[7];
    if (!source_->ReadAt(offset, h, 1)) return TT_ERR_STREAM;
    out.flags = h[0];
    size_t n = 1;
    int count = part_ticks;
    if (out.flags & kBlockOwnCount) {
        if (!source_->ReadAt(offset + n, h + n, 2)) return TT_ERR_STREAM;
        count = static_cast<int>(Le(h + n, 2));
        n += 2;
    }
    if (!source_->ReadAt(offset + n, h + n, 2)) return TT_ERR_STREAM;
    const size_t price_size = static_cast<size_t>(Le(h + n, 2));
    n += 2;
    size_t volume_size = 0;
    if (out.flags & kBlockVolume) {
        if (!source_->ReadAt(offset + n, h + n, 2)) return TT_ERR_STREAM;
        volume_size = static_cast<size_t>(Le(h + n, 2));
        n += 2;
    }
    // This bound must hold before the count is passed on, because the decoder reserves memory for
    // that many ticks.
    if (count < 0 || count > kMaxBlockTicks) return TT_ERR_STREAM;
    out.count = count;
    out.price.resize(price_size);
    if (!source_->ReadAt(offset + n, out.price.data(), price_size)) return TT_ERR_STREAM;
    n += price_size;
    // A reused block would otherwise keep the volumes of the previous one. An empty stream also
    // tells DecodeBlock to leave the volumes at 0.
    out.volume.clear();
    if (volume_size) {
        if (want_volume) {
            out.volume.resize(volume_size);
            if (!source_->ReadAt(offset + n, out.volume.data(), volume_size)) return TT_ERR_STREAM;
        } else {
            uint8_t last;  // the stream must still be there in full
            if (!source_->ReadAt(offset + n + volume_size - 1, &last, 1)) return TT_ERR_STREAM;
        }
        n += volume_size;
    }
    out.next_offset = offset + n;
    return 0;
}

// Collects where each block starts by reading the headers and skipping the streams, since there is
// no stored list of offsets. After an error the lists may hold the blocks reached so far.
int TTickFile::BlockOffsets(const TDayRecord& day, std::vector<uint64_t>& evening, std::vector<uint64_t>& day_blocks) {
    evening.clear();
    day_blocks.clear();
    uint64_t offset = day.blocks_offset;
    auto walk = [&](const TPartHeader& part, std::vector<uint64_t>& list) {
        if (!part.present) return 0;
        for (int i = 0; i < part.Blocks(); ++i) {
            list.push_back(offset);
            uint8_t h[7];
            if (!source_->ReadAt(offset, h, 1)) return TT_ERR_STREAM;
            // With both optional fields, n is 3 and sizes is 4, so the streams start 7 bytes in.
            // This layout must stay in step with ReadBlock.
            size_t n = 1 + ((h[0] & kBlockOwnCount) ? 2 : 0);
            const size_t sizes = (h[0] & kBlockVolume) ? 4 : 2;
            if (!source_->ReadAt(offset + n, h + 1, sizes)) return TT_ERR_STREAM;
            uint64_t streams = static_cast<uint64_t>(Le(h + 1, 2));
            if (sizes == 4) streams += static_cast<uint64_t>(Le(h + 3, 2));
            offset += n + sizes + streams;
        }
        return 0;
    };
    // The day blocks follow directly after the evening blocks, and the walk shares one offset, so
    // the evening must be walked first even when just the day list is wanted.
    if (int r = walk(day.evening, evening)) return r;
    return walk(day.day, day_blocks);
}

std::string NativePath(std::string_view stored) {
    std::string s(stored);
    // A drive prefix such as C: has no place in a native path here, so it is cut before the
    // separators are converted.
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) s.erase(0, 2);
    return platform::NativeSeparators(s);
}

std::string LinkText(const TickFileHeader& header) {
    // A link that fills the whole field has no terminating zero, so the search is bounded by the
    // field's size.
    const char* end = static_cast<const char*>(std::memchr(header.link, 0, sizeof header.link));
    return std::string(header.link, end ? static_cast<size_t>(end - header.link) : sizeof header.link);
}

// A relative link counts from the folder of the file that holds it, not from the working
// directory. A last component without a dot is taken as a folder and gets name appended: link old
// in /data/AB.x with name AB.x leads to /data/old/AB.x.
std::string LinkTarget(std::string_view link, const std::string& from, const std::string& name) {
    fs::path target(NativePath(link));
    if (target.is_relative()) target = fs::path(from).parent_path() / target;
    const std::string last = target.filename().string();
    const bool is_folder = last.empty() || last.find('.') == std::string::npos || last == "." || last == "..";
    if (is_folder) target /= name;
    return target.string();
}

// Searches the file for the date, then the files its links lead to, and returns the first match,
// so a day in an earlier file hides the same day further on. Weekend dates return before a file is
// opened. files may be null; when given, it keeps opened files for later calls.
TDayLookup FindDayInChain(const std::string& path, int date, TChainFiles* files) {
    TDayLookup result;
    date = WidenDate(date);
    const int year = date / 10000;
    if (year < kFirstYear || year > kLastYear) {
        result.status = TT_ERR_DATE;
        return result;
    }
    if (IsWeekend(date)) return result;

    std::string current = NativePath(path);
    // The name of the date's year for a file kept per year.
    const size_t digits = PerYearDigits(current);
    if (digits != std::string::npos) PutTwoDigits(current, digits, year);
    // Taken after the year digits are put in, so a link to a folder leads to the same year's file
    // there.
    const std::string name = current.substr(NameStart(current));

    // The files a chain has passed through, by their canonical path. A
    // day is asked for one at a time, over and over, and nearly always lies
    // in the first file: a path is made canonical only when a link leads on
    // from its file or to it.
    std::set<std::string> visited;
    auto canonical = [](const std::string& found) {
        std::error_code ec;
        const std::string key = fs::weakly_canonical(found, ec).string();
        return ec ? found : key;
    };
    auto open = [files](const std::string& asked, std::string& found) -> std::shared_ptr<TTickFile> {
        if (files) {
            const auto kept = files->by_path.find(asked);
            if (kept != files->by_path.end()) {
                found = kept->second.found;
                return kept->second.file;
            }
        }
        std::shared_ptr<TTickFile> file = TTickFile::Open(asked, &found);
        // Failed opens are kept too, as null, so a missing file is not searched for again while
        // the same cache is in use.
        if (files) files->by_path[asked] = {file, found};
        return file;
    };
    for (int depth = 0;; ++depth) {
        std::string found;
        std::shared_ptr<TTickFile> file = open(current, found);
        if (!file) return result;
        // Reaching a file already passed through means the links form a loop. The first file needs
        // no test, as nothing has been visited yet.
        if (depth > 0 && visited.count(canonical(found)) != 0) {
            result.status = TT_ERR_LINK;
            return result;
        }
        TickFileHeader header{};
        if (!file->ReadHeader(header) || header.level / 10 > 1) return result;
        if (file->FindDay(header, date, result.day)) {
            result.status = 1;
            result.header = header;
            result.file = std::move(file);
            return result;
        }
        const std::string link = LinkText(header);
        if (link.empty()) return result;
        // The file at the last permitted depth is still searched; the error arises when the day is
        // not in it and it links further.
        if (depth + 1 > TT_MAX_LINK_DEPTH) {
            result.status = TT_ERR_LINK;
            return result;
        }
        // The current file is recorded before moving on, so even a file that links to itself is
        // caught in the next round.
        visited.insert(canonical(found));
        current = LinkTarget(link, found, name);
    }
}

// Searches a single image in memory and follows no links. The found day carries its file along, so
// its blocks can be read afterwards.
TDayLookup FindDayInMemory(const uint8_t* data, size_t size, int date) {
    TDayLookup result;
    date = WidenDate(date);
    auto file = std::make_unique<TTickFile>(std::make_unique<TMemorySource>(data, size));
    TickFileHeader header{};
    if (!file->ReadHeader(header)) return result;
    if (file->FindDay(header, date, result.day)) {
        result.status = 1;
        result.header = header;
        result.file = std::move(file);
    }
    return result;
}

bool ReadFileHeader(const std::string& path, TickFileHeader& out) {
    std::memset(&out, 0, sizeof out);
    const std::string native = NativePath(path);
    auto file = TTickFile::Open(native);
    if (!file || !file->ReadHeader(out)) {
        // A read that failed halfway may have left bytes behind, so the header is zeroed again
        // before returning false.
        std::memset(&out, 0, sizeof out);
        return false;
    }
    const std::string link = LinkText(out);
    if (!link.empty()) {
        const auto found = platform::FindPathNoCase(native);
        const std::string from = found ? found->string() : native;
        auto linked = TTickFile::Open(LinkTarget(link, from, native.substr(NameStart(native))));
        TickFileHeader other{};
        if (linked && linked->ReadHeader(other)) {
            // Follows one link and widens the date range by it. Dates are compared in widened form
            // but copied as stored, and a zero first date is skipped because it would sort before
            // every real one.
            if (other.firstDate != 0 && WidenDate(other.firstDate) < WidenDate(out.firstDate)) out.firstDate = other.firstDate;
            if (WidenDate(other.lastDate) > WidenDate(out.lastDate)) out.lastDate = other.lastDate;
        }
    }
    return true;
}

bool TickFileExists(const std::string& path) {
    const auto found = platform::FindPathNoCase(NativePath(path));
    std::error_code ec;
    return found && fs::is_regular_file(*found, ec);
}

void FillDayHeader(const TDayRecord& day, TickDayHeader& out) {
    std::memset(&out, 0, sizeof out);
    out.marker = day.marker;
    out.date = day.date;
    out.priceScale = static_cast<int16_t>(day.price_scale);
    auto fill = [](const TPartHeader& p, TickDayPart& o) {
        // A part that is not present keeps the zeros set above.
        if (!p.present) return;
        const double d = p.denominator;
        o.ticks = p.ticks;
        o.blocks = static_cast<int16_t>(std::min(p.Blocks(), 32767));
        o.denominator = static_cast<int16_t>(p.denominator);
        o.volumeUnit = static_cast<int16_t>(p.volume_unit);
        o.firstTime = static_cast<int16_t>(p.first_time);
        o.open = static_cast<float>(static_cast<double>(p.open_units) / d);
        // High, low and close are stored as distances from the open: open 1000, high delta 25 and
        // denominator 100 give 10.25. ReadPart refuses denominators below 1, so the parts it fills
        // cannot divide by zero.
        o.high = static_cast<float>(static_cast<double>(p.open_units + p.high_delta) / d);
        o.low = static_cast<float>(static_cast<double>(p.open_units + p.low_delta) / d);
        o.close = static_cast<float>(static_cast<double>(p.open_units + p.close_delta) / d);
        o.volume = ClampToInt32(p.volume);
    };
    fill(day.day, out.day);
    fill(day.evening, out.evening);
}

}  // namespace tmtick
