// ib_feed_fuzz.cpp — any bytes as a run of the broker workstation's events
// reaching a live chart of the broker: history bars with any date text and
// prices, the end of the history, price and size ticks, real-time bars,
// errors and the connection closing, for the chart's own request and for ids
// nobody asked for. Nothing crashes, and the chart's bars stay in date order.
//
// Input: one byte choosing the bar size and whether a chart window takes the
// merged bars, then events, each a kind byte and its fields (little-endian
// integers, 32-bit floats for prices, a length byte before a text).
#include "fuzz/quiet_core.h"
#include "live/fuzz/ib_fuzz_chart.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class TEventBytes {
public:
    TEventBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int32_t Int() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    double Price() {
        const uint32_t bits = static_cast<uint32_t>(Int());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string Text() {
        const size_t n = Byte() % 32;
        std::string s;
        for (size_t i = 0; i < n && More(); ++i) s += static_cast<char>(Byte());
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TQuietFuzzLog log;
    TEventBytes in(data, size);
    const uint8_t setup = in.Byte();

    ib_fuzz::TFuzzChart fuzz_chart(setup);
    FakeTws* tws = fuzz_chart.tws;
    double& now = fuzz_chart.now;
    const int own = fuzz_chart.own;
    const int market = fuzz_chart.market;

    for (int events = 0; in.More() && events < 4096; ++events) {
        const uint8_t kind = in.Byte();
        const int id = (kind & 0x80) ? in.Int() : own;
        switch (kind & 7) {
            case 0: {
                const std::string date = in.Text();
                const double open = in.Price(), high = in.Price(), low = in.Price(), close = in.Price();
                tws->FireHistoricalData(id, date, open, high, low, close, in.Int());
                break;
            }
            case 1: tws->FireHistoricalData(id, "finished-20240105  12:00:00", -1, -1, -1, -1, -1); break;
            case 2: {
                const int type = in.Byte() % 10;
                tws->FireTickPrice((kind & 0x80) ? id : market, type, in.Price());
                break;
            }
            case 3: {
                const int type = in.Byte() % 10;
                tws->FireTickSize((kind & 0x80) ? id : market, type, in.Int());
                break;
            }
            case 4: {
                const int32_t time = in.Int();
                const double open = in.Price(), high = in.Price(), low = in.Price(), close = in.Price();
                tws->FireRealtimeBar(id, time, open, high, low, close, in.Int());
                break;
            }
            case 5: {
                const int code = in.Int();
                tws->FireErrMsg(id, code, in.Text());
                break;
            }
            case 6: tws->FireConnectionClosed(); break;
            default: now += static_cast<double>(in.Byte()) / 1440.0; break;   // the clock moves on some minutes
        }
    }

    fuzz_chart.CheckBarsInOrder();
    return 0;
}
