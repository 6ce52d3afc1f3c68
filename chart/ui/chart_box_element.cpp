// chart_box_element.cpp — the chart pane in a workspace: the "chartbox"
// element records which chart the pane shows and how it was asked for (file,
// live or training), the view, the spread and the tick-bar settings, and
// holds the children other subsystems write. Reading it loads the chart; a
// chart the portfolio lost under its number is looked up by name, vendor and
// file. The children after the load are read only when the chart loaded.
#include "chart/chart_overlay.h"

#include "common/item_name.h"
#include "common/number_text.h"
#include "chart/chart_recovery.h"
#include "chart/live_chart_factory.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/markee.h"
#include "core/chart_rec.h"
#include "core/date_locale.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/text_utils.h"
#include "core/time_converter.h"
#include "core/xml_attr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// What "firstBarF" reads as when it is missing: the element is older and
// names its first bar in "firstBar" as a date text.
constexpr double kNoFirstBarF = -2147483647.0;

std::string OneChar(char c) { return std::string(1, c ? c : ' '); }

void WriteFixed3(pugi::xml_node n, const char* name, float value) {
    n.append_attribute(name) = numtext::Fixed(value, 3).c_str();
}

// The older elements wrote their first bar's date in the short date format
// with a four-digit year; the user's settings are left as they are.
double ReadLegacyFirstBar(const pugi::xml_node& n) {
    const std::string text = ReadXmlString(n, "firstBar", "");
    try {
        return ParseShortDate(text, FourDigitYearFormat(CurrentDateLocale().ShortDateFormat));
    } catch (const EConvertError&) {
        return 0;
    }
}

}  // namespace

void TQvChartBox::WriteElement(pugi::xml_node parent) {
    // A broker chart still waiting for its history has nothing of its own
    // yet: its element goes back as it was read.
    if (awaited_element_) {
        parent.append_copy(awaited_element_->first_child());
        return;
    }
    pugi::xml_node n = parent.append_child("chartbox");
    n.append_attribute("firstVisibleBar") = view_.FirstVisibleBar;
    n.append_attribute("lastVisibleBar") = view_.LastVisibleBar;
    n.append_attribute("topMargin") = view_.TopMargin;
    n.append_attribute("bottomMargin") = view_.BottomMargin;
    WriteXmlBool(n, "grid", grid_);
    WriteXmlBool(n, "freezeScale", FreezeScale);
    // A range not taken yet is written as -1 and -1.
    WriteFixed3(n, "freezeScaleMin", FrozenRangeTaken ? FrozenLow : -1.0f);
    WriteFixed3(n, "freezeScaleMax", FrozenRangeTaken ? FrozenHigh : -1.0f);
    WriteXmlBool(n, "live", Request.live);
    n.append_attribute("chartNumber") = Request.chart_number;
    n.append_attribute("chartType") = OneChar(Request.chart_type).c_str();
    const TChartRec* rec = chart_ ? chart_->ChartRecord() : nullptr;
    n.append_attribute("name") = rec ? rec->GetName().c_str() : "";
    n.append_attribute("vendor") = rec ? rec->Vendor.c_str() : "";
    n.append_attribute("dir") = rec ? rec->Dir.c_str() : "";
    n.append_attribute("file") = rec ? rec->File.c_str() : "";
    if (Request.live) {
        n.append_attribute("symbol") = chart_ ? chart_->GetSymbol().c_str() : "";
        n.append_attribute("interval") = chart_ ? chart_->GetInterval().c_str() : "";
        WriteXmlBool(n, "allSessions", chart_ && chart_->GetAllSessions());
        n.append_attribute("dataFeed") = chart_ ? chart_->GetDataFeed() : kFeedESignal;
        if (TLiveChartFactory* factory = LiveChartFactory(); chart_ && factory && chart_->GetDataFeed() == kFeedBroker)
            factory->WriteBrokerChart(*chart_, n);
    }
    WriteXmlFloat(n, "firstBarF", chart_ ? chart_->GetFirstBarDate() : 0);
    n.append_attribute("barCount") = chart_ ? chart_->LastBarIndex() : 0;
    WriteXmlBool(n, "requestByDays", Request.request_by_days);
    n.append_attribute("numberOfDays") = Request.number_of_days;
    WriteXmlBool(n, "isTraining", Request.training);
    n.append_attribute("trainingLastBar") = Request.training_last_bar;
    const TSpreadRequest& sp = Request.spread;
    WriteXmlBool(n, "isSpread", sp.is_spread);
    n.append_attribute("spreadDir") = sp.dir.c_str();
    n.append_attribute("spreadFile") = sp.file.c_str();
    n.append_attribute("spreadChartName") = sp.chart_name.c_str();
    n.append_attribute("spreadVendor") = sp.vendor.c_str();
    n.append_attribute("spreadOperation") = OneChar(sp.operation).c_str();
    WriteXmlFloat(n, "spreadFactor1", sp.factor1);
    WriteXmlFloat(n, "spreadFactor2", sp.factor2);
    WriteXmlFloat(n, "spreadFactor3", sp.factor3);
    n.append_attribute("swings") = HasManualSwings() ? "manual" : "atr";
    WriteXmlBool(n, "logScale", log_scale_);
    WriteParts(n);
}

bool TQvChartBox::ReadElement(const pugi::xml_node& n, bool load_live, std::string& chart_name) {
    view_.SetDefaultMargins();
    view_.TopMargin = ReadXmlInt(n, "topMargin", 7);
    view_.BottomMargin = ReadXmlInt(n, "bottomMargin", 4);
    grid_ = ReadXmlBool(n, "grid", false);
    FreezeScale = ReadXmlBool(n, "freezeScale", false);
    {
        // -1 and -1 is a range never taken, and so is one that cannot be
        // read: the pane takes the bars' range on its first paint. Any other
        // pair is a range, below -1 too (a spread's).
        const double none = std::numeric_limits<double>::quiet_NaN();
        const double low = ReadXmlFloat(n, "freezeScaleMin", none), high = ReadXmlFloat(n, "freezeScaleMax", none);
        FrozenLow = std::isnan(low) ? 0.0f : static_cast<float>(low);
        FrozenHigh = std::isnan(high) ? 0.0f : static_cast<float>(high);
        FrozenRangeTaken = !std::isnan(low) && !std::isnan(high) && !(low == -1 && high == -1);
    }
    Request.live = ReadXmlBool(n, "live", false);
    chart_name.clear();

    awaited_element_.reset();
    TLiveChartRequest live;
    if (Request.live) {
        live.symbol = ReadXmlString(n, "symbol", "");
        live.interval = ReadXmlString(n, "interval", "");
        live.all_sessions = ReadXmlBool(n, "allSessions", false);
        // Older elements name no feed: theirs is the data manager's.
        live.data_feed = ReadXmlInt(n, "dataFeed", kFeedESignal);
        chart_name = live.symbol;
        if (!load_live) {
            // Told with what the feed last said of its connection.
            const TLiveChartFactory* factory = LiveChartFactory();
            const std::string why = factory ? factory->NotConnectedReason(live.data_feed) : std::string();
            if (!why.empty()) chart_name += ": " + why;
            return false;
        }
    }

    TSavedChart saved;
    saved.number = ReadXmlInt(n, "chartNumber", 0);
    saved.type = ReadXmlChar(n, "chartType", ' ');
    saved.name = ReadXmlString(n, "name", "");
    saved.vendor = ReadXmlString(n, "vendor", "");
    saved.dir = ReadXmlString(n, "dir", "");
    saved.file = ReadXmlString(n, "file", "");
    if (!Request.live) chart_name = !saved.name.empty() ? saved.name : ShownItemName(saved.file);
    Request.chart_number = RecoverChartNumber(GetDbFolder(), saved);
    Request.chart_type = saved.type;

    double first_bar = ReadXmlFloat(n, "firstBarF", kNoFirstBarF);
    if (first_bar == kNoFirstBarF) first_bar = ReadLegacyFirstBar(n);

    int32_t bar_count = ReadXmlInt(n, "barCount", 1);
    Request.request_by_days = ReadXmlBool(n, "requestByDays", false);
    Request.number_of_days = ReadXmlInt(n, "numberOfDays", -1);
    if (const TGlobalOptions& o = GlobalOptions(); o.LimitLiveBarsOnLoad) {
        bar_count = std::min(bar_count, o.MaxBars);
        Request.number_of_days = std::min(Request.number_of_days, o.MaxDays);
    }

    Request.training = ReadXmlBool(n, "isTraining", false);
    Request.training_last_bar = ReadXmlInt(n, "trainingLastBar", 0);
    log_scale_ = ReadXmlBool(n, "logScale", false);
    TSpreadRequest& sp = Request.spread;
    sp.is_spread = ReadXmlBool(n, "isSpread", false);
    sp.dir = ReadXmlString(n, "spreadDir", "");
    sp.file = ReadXmlString(n, "spreadFile", "");
    sp.chart_name = ReadXmlString(n, "spreadChartName", "");
    sp.vendor = ReadXmlString(n, "spreadVendor", "");
    sp.operation = ReadXmlChar(n, "spreadOperation", ' ');
    sp.factor1 = ReadXmlFloat(n, "spreadFactor1", 1);
    sp.factor2 = ReadXmlFloat(n, "spreadFactor2", 1);
    sp.factor3 = ReadXmlFloat(n, "spreadFactor3", 1);
    ReadPartsBeforeLoad(n);

    bool loaded = false;
    {
        TBusyScope busy(*this);
        if (Request.live) {
            if (live.symbol.empty() || live.interval.empty()) return false;
            live.chart_type = Request.chart_type;
            live.bar_count = bar_count;
            live.number_of_days = Request.number_of_days;
            live.request_by_days = Request.request_by_days;
            if (live.data_feed == kFeedBroker) {
                std::string why;
                if (RestoreBrokerChart(n, live, why) != 0) {
                    if (!why.empty()) chart_name = live.symbol + ": " + why;
                    return false;
                }
                if (!chart_ || chart_->LastBarIndex() < 1) {
                    awaited_element_ = std::make_unique<pugi::xml_document>();
                    awaited_element_->append_copy(n);
                    return true;
                }
                loaded = true;
            } else {
                loaded = CreateLiveChart(live) == 0;
            }
        } else if (Request.training) {
            loaded = CreateChart(Request.chart_number, Request.chart_type, 0, Request.training_last_bar,
                                 NowSerial()) == 0;
        } else {
            loaded = LoadBars(first_bar) == 0;
        }
    }
    // A file chart that did not load is told by the chart tried, which the
    // user may have chosen in place of the saved one, and why it failed.
    if (!loaded) {
        if (!Request.live) {
            const std::string why = LoadFailure(chart_name);
            if (!why.empty()) chart_name = why;
        }
        return false;
    }
    ReadElementAfterLoad(n);
    return true;
}

void TQvChartBox::ReadElementAfterLoad(const pugi::xml_node& n) {
    const int first_visible = ReadXmlInt(n, "firstVisibleBar", 0);
    const int last_visible = ReadXmlInt(n, "lastVisibleBar", 0);
    if (first_visible < last_visible) {
        view_.SetRange(first_visible, last_visible);
        // Stored at the width the window had with every column its drawings
        // need (read below): the window's layouts keep it as it is until it
        // stands where it opens.
        view_.KeepRange();
    }
    overlays_->SetBaseChart(chart_.get());
    if (ReadXmlString(n, "swings", "atr") == "atr") UseAutoSwings();
    else UseManualSwings();
    ReadPartsAfterLoad(n);
    // The marker goes to the last pivot of the swings just read; it is not
    // drawn here, as the pane's figures belong to its next paint.
    if (HasPrimarySwings()) marker_->SetFromPivot(swings_->GetLastPrimaryPivot());
}
