// xt_file.h — XTFile, the reader of tick files ("XT", extension "xt") through
// the tick-file library. The caller asks, in the MktFileInfo it passes to
// MktFileOpen, for a bar size (minutes, ticks, daily and longer, or a number
// of bars per day) and for the day and evening sessions; the reader asks the
// library for one trading day of bars at a time and hands them out one by
// one, every bar of the day however many it has. Single ticks (bar size 0)
// come out as bars whose four prices are the tick's and whose volume is 1. Names of yearly files ("..07Y") and of the indexes "$spx", "$dj" and
// "$oex" are read together with the previous year's file when it exists.
#pragma once
#include "libs/marketdata/mkt_file.h"
#include "libs/tickfile/tmtick32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkt {

class XTFile : public MktFile {
public:
    // Bars of the set at first; a day with more grows it (up to the most the
    // library fills) rather than being left out.
    static constexpr int16_t kCapacity = 400;

    using MktFile::MktFile;
    ~XTFile() override;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;
    // The tick file the open read, with its ".xt": the item name alone names
    // no file the user can find.
    std::string OpenedFile() const override;

    // Position of the two year digits of an item name, or npos.
    static size_t YearDigitsAt(std::string_view name) noexcept;
    // A tick file's date (YYMMDD or YYYYMMDD) as YYYYMMDD.
    static int32_t WideDate(int32_t date) noexcept;
    // The library's set as it was last filled: its size, and the up and down
    // ticks of each bar, which a bar record carries only as their sum.
    const TickBarSet& BarSet() const noexcept { return set_; }

private:
    bool NextBar();
    bool GrowSet();
    void RewindBars() noexcept;
    bool ReadHeader(TickFileHeader& header);

    std::vector<char> path_;  // the tick file, as the library may rewrite it
    void* library_ = nullptr;
    PFN_GetTickBars get_bars_ = nullptr;
    PFN_AllocateTickBars allocate_ = nullptr;
    PFN_FreeTickBars free_bars_ = nullptr;
    TickBarSet set_{};
    bool set_made_ = false;
    int32_t factor_ = 0;
    int32_t first_date_ = 0, last_date_ = 0, next_date_ = 0;
    int32_t bars_in_set_ = 0;
    int32_t index_ = 0;
    int32_t delivered_ = 0;
    bool stopped_ = false;
};

}  // namespace mkt
