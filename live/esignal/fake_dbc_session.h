// fake_dbc_session.h — a recorded data-manager session for the scripted
// data manager to play: timed messages per connection, each with the price
// record the client should make of it, in a small text file.
//
// One event a line, "#" starts a comment; fields are separated by blanks:
//   <ms> <conn> connect <status>          <conn>: dm, tick, intl or hist
//   <ms> <conn> disconnect <status>
//   <ms> <conn> date <yyyymmdd>           the day of the live updates that follow
//   <ms> <conn> await <request id>        the request the client waits for from now
//   <ms> <conn> live <symbol> <base><letter> <hh:mm:ss|-> [t=<last>/<size>]
//        [q=<bid>/<ask>/<bid size>/<ask size>] [c=<net change>] [d=<open>/<high>/<low>]
//        [f=<quote flag>] => <kind> <last> <size> | => none
//   <ms> <conn> bars <symbol> <request id> <status> <last packet 0|1>
//        <yyyymmdd>:<o>:<h>:<l>:<c>:<v>[,...] => <kind>
//   <ms> <conn> expect-stream <name> <bar count>
// Prices are base-code integers as the messages carry them; the expected
// last price is the translated one.
#pragma once
#include "live/esignal/fake_dbc_api.h"

#include <filesystem>
#include <string>
#include <vector>

struct TFakeDbcSessionEvent {
    int64_t ms = 0;
    int32_t connection = 0;   // connection type
    bool await = false;       // sets the awaited request id instead of sending
    int32_t await_id = 0;
    TFakeDbcMessage message;
};

struct TFakeDbcExpected {
    int32_t connection = 0;
    int kind = 0;
    std::string symbol;
    double time = 0;          // 0 when the message carries none
    double last = 0;
    double size = 0;
};

struct TFakeDbcSession {
    std::vector<TFakeDbcSessionEvent> events;      // in time order
    std::vector<TFakeDbcExpected> expected;        // in the order of the file
    std::vector<std::pair<std::string, int>> expected_streams;
};

// Raises std::runtime_error "<file>:<line>: <what>" for a line it cannot read.
TFakeDbcSession LoadFakeDbcSession(const std::filesystem::path& file);
