// ib_fuzz_chart.h — the broker's live chart the feed targets drive: the
// workstation double installed, a chart of one of four bar sizes (with a
// chart window taking the merged bars or not), and the check that its real
// bars are in strictly rising date order once the events are through.
#pragma once
#include "fuzz/fuzz_files.h"
#include "live/ib_connection.h"
#include "live/ib_fake_tws.h"
#include "live/live_chart_ib.h"
#include "live/tests/live_chart_fakes.h"

#include <cstdint>
#include <memory>

namespace ib_fuzz {

class TFuzzChart {
public:
    // Bits 0-1 of `setup` choose the bar size, bit 2 a chart window.
    explicit TFuzzChart(uint8_t setup) {
        static const char* const kBarSizes[] = {"5 mins", "1 hour", "1 day", "1 week"};
        tws = InstallFakeTwsConnection();
        GlobalIBConnection()->SetClock([this] { return now; });
        TBrokerContract contract;
        contract.bar_size = kBarSizes[setup & 3];
        contract.duration = "1 day";
        contract.symbol = "ES";
        contract.security_type = "FUT";
        contract.exchange = "GLOBEX";
        int result = -1;
        chart = TChartLiveIB::Create(contract, result, [] {}, (setup & 4) ? &window : nullptr, 'I');
        own = chart->LiveBars()->RequestId();
        if (const TRequest* request = GlobalIBConnection()->FindRequest(own)) market = request->market_data_id;
    }
    ~TFuzzChart() {
        chart.reset();
        FreeIBConnection();
    }
    TFuzzChart(const TFuzzChart&) = delete;
    TFuzzChart& operator=(const TFuzzChart&) = delete;

    void CheckBarsInOrder() const {
        const TBarListLiveIB& bars = *chart->LiveBars();
        for (int i = 2; i <= bars.RealCount(); ++i) fuzz::Check(bars.GetBar(i).Date > bars.GetBar(i - 1).Date);
    }

    FakeTws* tws = nullptr;
    double now = 45296.5;   // 2024-01-05 12:00
    live_chart_fakes::TRecordingChartWindow window;
    std::unique_ptr<TChartLiveIB> chart;
    int own = -1;           // the chart's history request id
    int market = -1;        // the id its ticks come under
};

}  // namespace ib_fuzz
