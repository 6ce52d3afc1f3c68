// zone_time.h — wall-clock times of named time zones ("US/Eastern",
// "Europe/London") from the system's zone database (TZDIR, else
// /usr/share/zoneinfo), and this computer's local time, both against Unix
// seconds. A feed that dates its bars in a named zone is shown in local time
// through these, as the live charts stamp their ticks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The offset from UTC in seconds that the zone keeps at the instant; nullopt
// when the name is no zone the database holds (or its file cannot be read).
std::optional<int32_t> ZoneOffsetAt(const std::string& zone, int64_t unix_seconds);
// The instant of a wall-clock time in the zone; the wall time is given as
// seconds since 1970 as if that clock were UTC. A wall time that a change of
// the clocks skips or repeats takes the offset in force just before it.
std::optional<int64_t> ZoneWallTimeToUnix(const std::string& zone, int64_t wall_seconds);

// This computer's local time of an instant as a serial date-time, and back.
double UnixToLocalSerial(int64_t unix_seconds);
int64_t LocalSerialToUnix(double serial);
