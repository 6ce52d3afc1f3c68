// market_source_quotelink.cpp — the bar reader's market source over the
// market-data library's C interface (MktLeaveUnendedLine, MktFileOpen, MktReadBar,
// MktUnreadablePriceLine, MktDamagedPlace, MktFileClose and the texts of a
// failed, empty or mended open).
// The library holds one open item for the whole process; the bar reader
// opens, reads and closes in one call on the main thread.
#ifdef QV_HAVE_QUOTELINK4
#include "core/bar_reader.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/quotelink4_text.h"

#include <cstring>

namespace {

class TQuotelinkSource final : public TMarketSource {
public:
    int32_t Open(const std::string& vendor, const std::string& folder, const std::string& file,
                 TMarketOpenInfo& info) override {
        // The library keeps a pointer to the record until the reader goes:
        // it lives here, cleared and filled with the tick-bar options.
        std::memset(&info_, 0, sizeof info_);
        info_.BarCount = info.Bars;
        info_.FieldFlags[0] = info.DaySession;
        info_.FieldFlags[1] = info.EveningSession;
        info_.FieldFlags[2] = info.BarsPerDay;
        info_.FieldFlags[4] = info.ExtendPercent;
        if (info.LeaveUnendedLine) MktLeaveUnendedLine();
        const int32_t result = MktFileOpen(vendor.c_str(), folder.c_str(), file.c_str(), &info_);
        info.PriceType = info_.PriceFormat;
        info.BarCount = info_.BarCount;
        info.Periodicity = info_.Periodicity;
        return result;
    }
    bool ReadBar(TMarketBar& bar) override {
        MktBarRec rec{};
        if (MktReadBar(&rec) == 0) return false;
        bar.Date = rec.DateTime;
        bar.Open = rec.Open;
        bar.High = rec.High;
        bar.Low = rec.Low;
        bar.Close = rec.Close;
        bar.Volume = rec.Volume;
        bar.OpenInterest = rec.OpenInterest;
        return true;
    }
    int32_t UnreadablePriceLine() override { return MktUnreadablePriceLine(); }
    int32_t ShortPriceLine() override { return MktShortPriceLine(); }
    int32_t DamagedPlace(bool& is_line) override {
        uint8_t line = 0;
        const int32_t place = MktDamagedPlace(&line);
        is_line = line != 0;
        return place;
    }
    void Close() override { MktFileClose(); }
    std::string UnopenedFile() const override { return mkt::LibraryText(MktUnopenedFile); }
    std::string OpenedFile() const override { return mkt::LibraryText(MktOpenedFile); }
    std::string OpenFailureText() const override { return mkt::LibraryText(MktOpenFailureText); }
    std::string OpenNotice() const override { return mkt::LibraryText(MktOpenNotice); }

private:
    MktFileInfo info_{};
};

}  // namespace

TMarketSource& LibraryMarketSource() {
    static TQuotelinkSource source;
    return source;
}
#endif
