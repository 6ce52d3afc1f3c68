// zone_time.cpp — see zone_time.h.
//
// A zone file holds a header ("TZif", a version, six big-endian counts), the
// transition times, the local-time type of each, the types (offset, daylight
// flag, name index), names and leap-second and indicator tables; from version
// 2 on the same again with 64-bit times, then a rule text between two line
// ends ("EST5EDT,M3.2.0,M11.1.0") for the instants after the last transition.
#include "core/zone_time.h"

#include "common/civil_date.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zone_time {

// The daylight rule of a rule text: switched on at `start`, off at `end`,
// each a month, a week (5: the last) and a weekday, at seconds past local
// midnight.
struct TRuleDay {
    int month = 0, week = 0, weekday = 0;
    int32_t seconds = 7200;
};

struct TZone {
    std::vector<int64_t> times;          // transitions, ascending
    std::vector<int32_t> offsets;        // the offset in force from each
    int32_t before_first = 0;            // the offset before the first
    bool has_rule = false;
    int32_t std_offset = 0, dst_offset = 0;
    bool has_dst = false;
    TRuleDay start, end;
};

constexpr std::size_t kMaxZoneFileBytes = 1 << 20;
constexpr std::size_t kMaxCachedZones = 512;

class TReader {
public:
    TReader(const std::string& bytes, std::size_t at) : b_(bytes), at_(at) {}
    bool Has(std::size_t n) const { return at_ <= b_.size() && b_.size() - at_ >= n; }
    int64_t Big(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b_[at_++]);
        if (bytes == 4) return static_cast<int32_t>(static_cast<uint32_t>(v));
        return static_cast<int64_t>(v);
    }
    unsigned char Byte() { return static_cast<unsigned char>(b_[at_++]); }
    void Skip(std::size_t n) { at_ += n; }
    std::size_t At() const { return at_; }

private:
    const std::string& b_;
    std::size_t at_;
};

// One header and its data block; `time_bytes` 4 or 8. False on a short or
// inconsistent block.
bool ReadBlock(TReader& r, int time_bytes, TZone& zone, char& version) {
    if (!r.Has(44)) return false;
    for (char c : {'T', 'Z', 'i', 'f'})
        if (r.Byte() != static_cast<unsigned char>(c)) return false;
    version = static_cast<char>(r.Byte());
    r.Skip(15);
    const int64_t isut = r.Big(4), isstd = r.Big(4), leap = r.Big(4), count = r.Big(4), types = r.Big(4),
                  chars = r.Big(4);
    if (isut < 0 || isstd < 0 || leap < 0 || count < 0 || types < 1 || types > 256 || chars < 0 ||
        count > 100000 || leap > 100000 || chars > 100000 || isut > types || isstd > types)
        return false;
    const auto n = static_cast<std::size_t>(count);
    const auto ntypes = static_cast<std::size_t>(types);
    const std::size_t size = n * static_cast<std::size_t>(time_bytes) + n + ntypes * 6 +
                             static_cast<std::size_t>(chars) +
                             static_cast<std::size_t>(leap) * static_cast<std::size_t>(time_bytes + 4) +
                             static_cast<std::size_t>(isstd + isut);
    if (!r.Has(size)) return false;
    zone.times.resize(n);
    for (auto& t : zone.times) t = r.Big(time_bytes);
    std::vector<unsigned char> index(n);
    for (auto& i : index) i = r.Byte();
    std::vector<int32_t> type_offset(ntypes);
    std::vector<bool> type_dst(ntypes);
    for (std::size_t i = 0; i < ntypes; ++i) {
        type_offset[i] = static_cast<int32_t>(r.Big(4));
        type_dst[i] = r.Byte() != 0;
        r.Skip(1);
        if (type_offset[i] < -89999 || type_offset[i] > 93599) return false;
    }
    zone.offsets.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (index[i] >= ntypes) return false;
        if (i > 0 && zone.times[i] <= zone.times[i - 1]) return false;
        zone.offsets[i] = type_offset[index[i]];
    }
    // Before the first transition: the first standard type, else type 0.
    zone.before_first = type_offset[0];
    for (std::size_t i = 0; i < ntypes; ++i)
        if (!type_dst[i]) {
            zone.before_first = type_offset[i];
            break;
        }
    r.Skip(size - (n * static_cast<std::size_t>(time_bytes) + n + ntypes * 6));
    return true;
}

// "hh[:mm[:ss]]" with an optional sign; false when there is none.
bool ReadClock(const std::string& s, std::size_t& i, int32_t& seconds) {
    int sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    int32_t parts[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= s.size() || s[i] != ':') break;
            ++i;
        }
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from < 3) parts[p] = parts[p] * 10 + (s[i++] - '0');
        if (i == from) return false;
    }
    if (parts[0] > 167 || parts[1] > 59 || parts[2] > 59) return false;
    seconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
    return true;
}

bool SkipName(const std::string& s, std::size_t& i) {
    const std::size_t from = i;
    if (i < s.size() && s[i] == '<') {
        const std::size_t close = s.find('>', i);
        if (close == std::string::npos) return false;
        i = close + 1;
        return close - from >= 4;
    }
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) ++i;
    return i - from >= 3;
}

bool ReadRuleDay(const std::string& s, std::size_t& i, TRuleDay& day) {
    if (i >= s.size() || s[i] != 'M') return false;   // day-of-year forms are not used by the database
    ++i;
    int values[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (i >= s.size() || s[i] != '.') return false;
            ++i;
        }
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from < 2) values[p] = values[p] * 10 + (s[i++] - '0');
        if (i == from) return false;
    }
    day.month = values[0];
    day.week = values[1];
    day.weekday = values[2];
    if (day.month < 1 || day.month > 12 || day.week < 1 || day.week > 5 || day.weekday > 6) return false;
    day.seconds = 7200;
    if (i < s.size() && s[i] == '/') {
        ++i;
        if (!ReadClock(s, i, day.seconds)) return false;
    }
    return true;
}

// The rule text after the last transition. A text this reader does not know
// leaves the last transition's offset in force.
void ReadRule(const std::string& s, TZone& zone) {
    std::size_t i = 0;
    int32_t west = 0;
    if (!SkipName(s, i) || !ReadClock(s, i, west)) return;
    zone.std_offset = -west;
    zone.dst_offset = zone.std_offset + 3600;
    if (i == s.size()) {
        zone.has_rule = true;
        return;
    }
    if (!SkipName(s, i)) return;
    if (i < s.size() && s[i] != ',') {
        if (!ReadClock(s, i, west)) return;
        zone.dst_offset = -west;
    }
    if (i >= s.size() || s[i++] != ',' || !ReadRuleDay(s, i, zone.start) || i >= s.size() || s[i++] != ',' ||
        !ReadRuleDay(s, i, zone.end) || i != s.size())
        return;
    zone.has_dst = true;
    zone.has_rule = true;
}

bool ParseZone(const std::string& bytes, TZone& zone) {
    TReader r(bytes, 0);
    char version = 0;
    if (!ReadBlock(r, 4, zone, version)) return false;
    if (version == 0) return true;
    TZone wide;
    char again = 0;
    if (!ReadBlock(r, 8, wide, again)) return true;   // the 32-bit block serves
    zone.times = std::move(wide.times);
    zone.offsets = std::move(wide.offsets);
    zone.before_first = wide.before_first;
    const std::size_t from = r.At();
    if (from < bytes.size() && bytes[from] == '\n') {
        const std::size_t end = bytes.find('\n', from + 1);
        if (end != std::string::npos) ReadRule(bytes.substr(from + 1, end - from - 1), zone);
    }
    return true;
}

// A zone name the database may hold: letters, digits, "_+-" and single
// slashes between parts, no part that climbs out of the folder.
bool IsZoneName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
    std::size_t part = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            if (i == part || name[part] == '.') return false;
            part = i + 1;
            continue;
        }
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
              c == '-' || c == '.'))
            return false;
    }
    return true;
}

// The zone of the name, read once; null when there is none.
std::shared_ptr<const TZone> FindZone(const std::string& name) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const TZone>> zones;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = zones.find(name);
    if (found != zones.end()) return found->second;
    if (!IsZoneName(name)) return nullptr;
    // A peer that names ever new zones is not remembered without end.
    if (zones.size() >= kMaxCachedZones) zones.clear();
    std::shared_ptr<const TZone>& slot = zones[name];
    const char* dir = std::getenv("TZDIR");
    std::ifstream in(std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + name, std::ios::binary);
    if (!in) return nullptr;
    std::string bytes;
    char chunk[8192];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kMaxZoneFileBytes) return nullptr;
    }
    auto zone = std::make_shared<TZone>();
    if (!ParseZone(bytes, *zone)) return nullptr;
    slot = std::move(zone);
    return slot;
}

// The instant a rule day falls on in `year`, its clock time read at `offset`.
int64_t RuleInstant(const TRuleDay& day, int year, int32_t offset) {
    const int64_t first = civil::DaysFromCivil(year, static_cast<unsigned>(day.month), 1);
    // 1 January 1970 was a Thursday (weekday 4).
    const int first_weekday = static_cast<int>(((first % 7) + 11) % 7);
    int64_t date = first + (day.weekday - first_weekday + 7) % 7 + 7 * (day.week - 1);
    while (date - first >= civil::DaysInMonth(year, day.month)) date -= 7;
    return date * 86400 + day.seconds - offset;
}

int32_t OffsetAt(const TZone& zone, int64_t t) {
    // A file without transitions is its rule at every instant, when it has one.
    if (zone.times.empty() ? !zone.has_rule : t < zone.times.front()) return zone.before_first;
    if (!zone.times.empty() && (t < zone.times.back() || !zone.has_rule)) {
        std::size_t lo = 0, hi = zone.times.size();
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            (zone.times[mid] <= t ? lo : hi) = mid;
        }
        return zone.offsets[lo];
    }
    if (!zone.has_dst) return zone.std_offset;
    const int year = civil::CivilFromDays((t + zone.std_offset) / 86400 - ((t + zone.std_offset) % 86400 < 0)).year;
    const int64_t on = RuleInstant(zone.start, year, zone.std_offset);
    const int64_t off = RuleInstant(zone.end, year, zone.dst_offset);
    const bool dst = on < off ? (t >= on && t < off) : !(t >= off && t < on);
    return dst ? zone.dst_offset : zone.std_offset;
}

}  // namespace zone_time

std::optional<int32_t> ZoneOffsetAt(const std::string& zone, int64_t unix_seconds) {
    const std::shared_ptr<const zone_time::TZone> z = zone_time::FindZone(zone);
    if (!z) return std::nullopt;
    return zone_time::OffsetAt(*z, unix_seconds);
}

std::optional<int64_t> ZoneWallTimeToUnix(const std::string& zone, int64_t wall_seconds) {
    const std::shared_ptr<const zone_time::TZone> z = zone_time::FindZone(zone);
    if (!z) return std::nullopt;
    // The offsets in force a day and more either side; each is right when
    // the instant it gives keeps it. Neither (a skipped wall time) or both
    // (a repeated one): the earlier.
    const int32_t before = zone_time::OffsetAt(*z, wall_seconds - 93600);
    const int32_t after = zone_time::OffsetAt(*z, wall_seconds + 93600);
    const bool before_holds = zone_time::OffsetAt(*z, wall_seconds - before) == before;
    const bool after_holds = zone_time::OffsetAt(*z, wall_seconds - after) == after;
    return wall_seconds - (before_holds || !after_holds ? before : after);
}

double UnixToLocalSerial(int64_t unix_seconds) {
    const auto secs = static_cast<std::time_t>(unix_seconds);
    std::tm local{};
    if (!localtime_r(&secs, &local)) return static_cast<double>(unix_seconds) / 86400.0 + civil::kSerialEpochOffset;
    return civil::SerialDateTime(civil::SerialFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                                 civil::SerialTime(local.tm_hour, local.tm_min, local.tm_sec));
}

int64_t LocalSerialToUnix(double serial) {
    const civil::Ymd ymd = civil::YmdFromSerial(serial);
    const civil::Hms hms = civil::HmsFromSerial(serial);
    std::tm local{};
    local.tm_year = ymd.year - 1900;
    local.tm_mon = ymd.month - 1;
    local.tm_mday = ymd.day;
    local.tm_hour = hms.hour;
    local.tm_min = hms.minute;
    local.tm_sec = hms.second;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}
