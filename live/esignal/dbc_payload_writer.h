// dbc_payload_writer.h — payloads in the layouts of dbc_payloads.h, built
// field by field: what the scripted data manager and its recorded sessions
// send, and what the tests and the benchmark feed the translators.
#pragma once
#include "live/esignal/dbc_payloads.h"

#include <cstdint>
#include <string>
#include <vector>

struct TDbcPacketInfo {
    int32_t request_id = 0;
    int32_t status = 0;
    bool last_packet = true;
    char base_code = 'C';
    char message_letter = 'T';
};

struct TDbcLiveValues {
    bool has_trade = false, has_quote = false, has_time = false;
    uint8_t quote_flag = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int32_t last = 0, net_change = 0, size = 0;
    int32_t day_open = 0, day_high = 0, day_low = 0;
    int32_t bid = 0, ask = 0, bid_size = 0, ask_size = 0;
};

struct TDbcTradeValues {
    bool trade = true;
    int64_t unix_seconds = 0;
    int32_t price = 0;
    int32_t size = 0;
};

std::vector<uint8_t> MakeDbcLiveUpdate(const TDbcPacketInfo& info, const TDbcLiveValues& values);
std::vector<uint8_t> MakeDbcBarData(const TDbcPacketInfo& info, int32_t bar_size,
                                    const std::vector<TDbcTimedBar>& bars);
std::vector<uint8_t> MakeDbcHistory(const TDbcPacketInfo& info, const std::vector<TDbcTimedBar>& bars);
std::vector<uint8_t> MakeDbcHistoryByDate(const TDbcPacketInfo& info, const std::vector<TDbcDatedBar>& bars);
std::vector<uint8_t> MakeDbcTicks(const TDbcPacketInfo& info, const std::vector<TDbcTradeValues>& trades,
                                  uint8_t segment_fill = 0);

// A snapshot: the header, then each field appended with one of the adders.
class TDbcSnapshotWriter {
public:
    explicit TDbcSnapshotWriter(const TDbcPacketInfo& info);
    TDbcSnapshotWriter& Byte(uint8_t id, uint8_t value);
    TDbcSnapshotWriter& DWord(uint8_t id, uint32_t value);
    TDbcSnapshotWriter& Long(uint8_t id, int32_t value) { return DWord(id, static_cast<uint32_t>(value)); }
    TDbcSnapshotWriter& Text(uint8_t id, const std::string& value);   // at most 255 characters
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
