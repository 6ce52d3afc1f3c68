// scoped_time_zone.h — a test's local time zone: TZ set for the test's
// length, then put back as it was.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

class TScopedTimeZone {
public:
    explicit TScopedTimeZone(const char* zone) {
        const char* previous = std::getenv("TZ");
        had_ = previous != nullptr;
        if (previous) previous_ = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TScopedTimeZone() {
        if (had_) ::setenv("TZ", previous_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    TScopedTimeZone(const TScopedTimeZone&) = delete;
    TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};
