// live_chart_install.cpp — see live_chart_install.h.
#include "live/live_chart_install.h"

#include "chart/live_chart_factory.h"
#include "core/chart.h"
#include "live/ib_connection.h"
#include "live/ib_contract_element.h"
#include "live/live_chart_esignal.h"
#include "live/live_chart_ib.h"

#include <stdexcept>

namespace live_chart_install {

// Makes charts of both feeds by separate routes. A data-manager chart comes from CreateLiveChart;
// a broker chart needs a contract, so it comes from CreateBrokerChart, or from RestoreBrokerChart
// when a workspace element holds the contract.
class TLiveFeedChartFactory final : public TLiveChartFactory {
public:
    bool ServesFeed(int data_feed) const override { return data_feed == kFeedESignal || data_feed == kFeedBroker; }

    std::unique_ptr<TChart> CreateLiveChart(const TLiveChartRequest& request, TLiveChartWindow* window,
                                            int& result) override {
        result = -1;
        // A broker request gets no chart here although ServesFeed accepts its feed; `result` is
        // then -1.
        if (request.data_feed != kFeedESignal) return nullptr;
        return TChartLiveESignal::Create(request.symbol, result, window, request.chart_type, request.bar_count,
                                         request.number_of_days, request.request_by_days, request.all_sessions,
                                         request.interval);
    }

    // `request` begins with the chart's interval letter ("W 1 hour").
    std::unique_ptr<TChart> CreateBrokerChart(const TBrokerContract& contract, const std::string& request,
                                              std::function<void()> attach, TLiveChartWindow* window,
                                              int& result) override {
        // The letter only names the chart: "W 1 hour" gives 'W', while the bar list takes its own
        // letter, 'I', from the contract's bar size.
        const char letter = request.empty() ? 'I' : request.front();
        return TChartLiveIB::Create(contract, result, std::move(attach), window, letter);
    }

    void WriteBrokerChart(TChart& chart, pugi::xml_node chartbox) override {
        // A chart of another kind writes nothing, so the caller need not check first.
        if (auto* broker = dynamic_cast<TChartLiveIB*>(&chart)) WriteBrokerContract(broker->Contract(), chartbox);
    }

    std::string NotConnectedReason(int data_feed) const override {
        if (data_feed != kFeedBroker) return {};
        const TInteractiveBrokerConnection* c = GlobalIBConnection();
        const std::string refusal = c ? c->LastRefusal() : std::string();
        // The connection's own refusal text comes first; the general sentence serves when there is
        // no connection object or it gave no reason.
        return refusal.empty() ? std::string("Interactive Brokers is not connected") : refusal;
    }

    std::unique_ptr<TChart> RestoreBrokerChart(const pugi::xml_node& chartbox, const std::string& symbol,
                                               const std::string& bar_size, std::function<void()> attach,
                                               TLiveChartWindow* window, int& result) override {
        // Without the workstation the chart cannot come now; the workspace
        // says so once, naming it with the reason the connection gave, and
        // keeps its element.
        result = -1;
        TInteractiveBrokerConnection* c = GlobalIBConnection();
        // Checked before the contract is read, because Create would report a missing connection
        // only through `result`, without the reason that the exception carries.
        if (!c || !c->IsConnected()) {
            const std::string refusal = c ? c->LastRefusal() : std::string();
            throw std::runtime_error(refusal.empty() ? "Interactive Brokers is not connected" : refusal);
        }
        const TBrokerContract contract = ReadBrokerContract(chartbox, symbol, bar_size);
        // No request text exists here to give the letter, so it comes from the duration: one
        // containing "month" gives 'M' even with daily bars.
        return TChartLiveIB::Create(contract, result, std::move(attach), window, IBDurationLetter(contract.duration));
    }
};

}  // namespace live_chart_install

void InstallLiveCharts() {
    // Static, so that the address handed over stays valid after this function returns; a second
    // call passes the same object.
    static live_chart_install::TLiveFeedChartFactory factory;
    SetLiveChartFactory(&factory);
}
