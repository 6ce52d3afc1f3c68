// Live updates through the client's main-thread path: queued as the message
// thread queues them (in batches, as the thread outpaces the reader), taken
// out with GetNextPriceRecord and translated into price records. Beside it
// the floor: a plain loop copying the same payloads into the same records.
// Compare the items per second of the two.
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"
#include "live/esignal/message_handler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times two ways of turning the same 64 prepared live updates into price records, a million per
// iteration. The first sends them through a message handler, filling its queue with a batch and
// emptying it before the next; the second decodes each payload directly in a loop. Both add up the
// last prices and hand the sum to the benchmark library, so the work cannot be optimized away.
constexpr int kBenchMessages = 1000000;
constexpr int kBenchBatch = 1000;

const std::vector<std::vector<uint8_t>>& BenchPayloads() {
    // Built once, at the first call; both benchmarks call this ahead of their timed loops, so the
    // building is not measured.
    static const std::vector<std::vector<uint8_t>> payloads = [] {
        std::vector<std::vector<uint8_t>> list;
        for (int i = 0; i < 64; ++i) {
            TDbcLiveValues v;
            v.has_trade = true;
            v.has_time = true;
            // The hour takes the carry from the minutes: update 63 is stamped 10:03:03.
            v.year = 2026, v.month = 12, v.day = 14, v.hour = 9 + i / 60, v.minute = i % 60, v.second = i % 60;
            v.last = 15000 + i, v.size = 100 * i, v.net_change = i - 32;
            v.day_open = 15000, v.day_high = 15100, v.day_low = 14900;
            list.push_back(MakeDbcLiveUpdate({.base_code = 'C'}, v));
        }
        return list;
    }();
    return payloads;
}

void BM_EsignalLiveUpdatesThroughTheQueue(benchmark::State& state) {
    FakeDbcApi api;
    TDbcContext context(api);
    // An empty sink keeps log output out of the measured time.
    context.SetLogSink([](int, const std::string&) {});
    // The capacity of 4000 must stay above the batch size, since a queue that does not grow drops
    // its oldest messages when full and fewer records would be read than are counted.
    TMessageHandler handler(context, 1, 4000, false);
    const auto& payloads = BenchPayloads();
    double checksum = 0;
    for (auto _ : state) {
        // The message count has to be a multiple of the batch size, or the last batch would
        // overshoot the number reported as processed.
        for (int done = 0; done < kBenchMessages; done += kBenchBatch) {
            for (int i = 0; i < kBenchBatch; ++i) {
                const auto& p = payloads[static_cast<std::size_t>(i) % payloads.size()];
                handler.Enqueue(kDbcMsgLiveUpdate, p.data(), static_cast<int32_t>(p.size()), "IBM", 3);
            }
            TPriceRecord r;
            // The record that reports an empty queue ends the loop before its price is added.
            for (handler.GetNextPriceRecord(r); r.kind != kPriceNothingLeft; handler.GetNextPriceRecord(r))
                checksum += r.last;
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kBenchMessages);
}
BENCHMARK(BM_EsignalLiveUpdatesThroughTheQueue)->Unit(benchmark::kMillisecond);

void BM_EsignalPlainCopyOfThePayloads(benchmark::State& state) {
    const auto& payloads = BenchPayloads();
    double checksum = 0;
    for (auto _ : state) {
        for (int n = 0; n < kBenchMessages; ++n) {
            const auto& p = payloads[static_cast<std::size_t>(n) % payloads.size()];
            TDbcLiveUpdate u;
            // Copying the bytes avoids reading the struct through a pointer into a byte buffer,
            // which could break alignment and aliasing rules.
            std::memcpy(&u, p.data(), sizeof u);
            TPriceRecord r{};
            // The record was zeroed, so three characters are enough: the terminator is already
            // there.
            std::memcpy(r.symbol, "IBM", 3);
            r.kind = u.has_trade ? kPriceTrade : kPriceNothingYet;
            // 46370 is 14 December 2026 counted from 30 December 1899, the date the payloads
            // carry.
            r.time = 46370.0 + (u.hour * 3600 + u.minute * 60 + u.second) / 86400.0;
            r.last = static_cast<float>(u.last / 100.0);
            r.net_change = static_cast<float>(u.net_change / 100.0);
            r.size = static_cast<float>(u.size);
            r.day_open = static_cast<float>(u.day_open / 100.0);
            r.day_high = static_cast<float>(u.day_high / 100.0);
            r.day_low = static_cast<float>(u.day_low / 100.0);
            // Makes the whole record count as used; otherwise the fields other than the last price
            // could be dropped from the loop.
            benchmark::DoNotOptimize(r);
            checksum += r.last;
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * kBenchMessages);
}
BENCHMARK(BM_EsignalPlainCopyOfThePayloads)->Unit(benchmark::kMillisecond);

}  // namespace
