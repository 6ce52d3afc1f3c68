// tws_wire.h — the workstation's socket interface as bytes: the opening
// handshake, the frames (a 4-byte big-endian length, then that many bytes of
// NUL-terminated text fields), the requests the program sends and the
// messages it reads. Every layout sits in this file's source, in one table
// per direction, at the one server version the client speaks; a layout found
// wrong is corrected there.
//
// Decoding is a plain function over a byte buffer (DecodeTwsMessages), so it
// can be driven with any bytes at all: every field is checked, and anything
// short, oversized or non-numeric raises ETwsProtocolError. A well-framed
// message the client does not read is skipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TTwsContract;

// The server versions the client can read; the handshake offers this range
// and the workstation answers with the one it takes.
inline constexpr int kTwsMinServerVersion = 124;
inline constexpr int kTwsMaxServerVersion = 151;
// The version of the start-of-API message.
inline constexpr int kTwsStartApiVersion = 2;
// No frame is longer: the workstation's own limit. A larger length prefix is
// a broken or hostile peer.
inline constexpr std::size_t kTwsMaxFrameLength = 0xFFFFFF;
// A history message never claims more bars than this.
inline constexpr int kTwsMaxHistoryBars = 1000000;

// The error codes the client reports through errMsg for its own failures,
// the workstation's numbers for the same conditions.
inline constexpr int kTwsErrorCannotConnect = 502;
inline constexpr int kTwsErrorNotConnected = 504;
inline constexpr int kTwsErrorBadMessage = 507;

class ETwsProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- frames ----

// "API\0", then the version range "v<min>..<max>" as a frame.
std::string TwsHandshakeBytes();
// One frame of the fields, each followed by a NUL.
std::string TwsFrame(const std::vector<std::string>& fields);

// The fields of the frame at the front of `data`. False when the frame is
// not complete yet; `used` is then 0. Raises ETwsProtocolError for a length
// of 0 or over kTwsMaxFrameLength, and for a body that does not end in a NUL.
bool ReadTwsFrame(const uint8_t* data, std::size_t size, std::vector<std::string>& fields, std::size_t& used);

// ---- the handshake's answer ----

struct TTwsServerHello {
    int server_version = 0;
    std::string connection_time;
};
// The first frame's fields: the server version (within the range offered)
// and the connection time. Raises ETwsProtocolError otherwise.
TTwsServerHello ReadTwsServerHello(const std::vector<std::string>& fields);

// ---- requests (client to workstation) ----

std::string TwsStartApi(int client_id);
std::string TwsReqHistoricalData(int id, const TTwsContract& contract, const std::string& end_date_time,
                                 const std::string& duration, const std::string& bar_size,
                                 const std::string& what_to_show, int use_rth, int format_date);
std::string TwsCancelHistoricalData(int id);
std::string TwsReqRealTimeBars(int id, const TTwsContract& contract, int bar_size, const std::string& what_to_show,
                               int use_rth);
std::string TwsCancelRealTimeBars(int id);
std::string TwsReqMktData(int id, const TTwsContract& contract, const std::string& generic_ticks, int snapshot);
std::string TwsCancelMktData(int id);

// The request message ids, for the scripted workstation of the tests.
enum TTwsOutgoingId : int {
    kTwsReqMktData = 1,
    kTwsCancelMktData = 2,
    kTwsReqHistoricalData = 20,
    kTwsCancelHistoricalData = 25,
    kTwsReqRealTimeBars = 50,
    kTwsCancelRealTimeBars = 51,
    kTwsStartApi = 71,
};

// ---- messages (workstation to client) ----

enum TTwsIncomingId : int {
    kTwsTickPrice = 1,
    kTwsTickSize = 2,
    kTwsErrMsg = 4,
    kTwsNextValidId = 9,
    kTwsManagedAccounts = 15,
    kTwsHistoricalData = 17,
    kTwsRealTimeBars = 50,
};

// One event a message carries, in the form the program's thread hands to
// ITwsEvents. A history message gives one bar event per bar, then its end
// (date "finished-<start>-<end>", as the workstation's own control ends a
// history).
struct TTwsEvent {
    // kSkipped: a message the client does not read; `code` is its id.
    enum class TKind { kErrMsg, kTickPrice, kTickSize, kRealtimeBar, kHistoricalData, kNextValidId, kSkipped };
    TKind kind = TKind::kErrMsg;
    int id = 0;
    int code = 0;            // error code, tick type
    std::string text;        // error message, bar date
    double open = 0, high = 0, low = 0, close = 0, wap = 0;
    double price = 0;
    long long size = 0;      // tick size, bar volume; -1 none
    long long time = 0;      // real-time bar start (seconds since 1970)
    int count = 0;           // trades in the bar
    int can_auto_execute = 0;
};

// Decodes every whole frame at the front of `data` (at the server version
// the handshake agreed) into `events` and answers the bytes used; a partial
// frame at the end is left for the next call. Raises ETwsProtocolError for
// any malformed frame or field. A price that is no finite number is no
// price: such a tick, or a bar without one of its prices, gives no event.
std::size_t DecodeTwsMessages(const uint8_t* data, std::size_t size, int server_version,
                              std::vector<TTwsEvent>& events);
// The events of one frame's fields.
void DecodeTwsMessage(const std::vector<std::string>& fields, int server_version, std::vector<TTwsEvent>& events);
