// ct_file.h — CTFile, the native reader of Kalvexion folders ("CT", "KX" and
// "KXA", the last keying every security by symbol). It finds the security in
// MASTER, learns its columns from F<n>.DOP or from defaults by the number of
// fields, and reads F<n>.DAT, whose fields are MBF singles. Read-only.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <array>
#include <string>

namespace mkt {

class CTFile : public MktFile {
public:
    static constexpr size_t kEntrySize = 53;
    enum Kind { kDate, kTime, kOpen, kHigh, kLow, kClose, kVolume, kOpenInterest, kKinds };

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    int Column(Kind kind) const noexcept { return columns_[kind]; }

private:
    using Entry = std::array<uint8_t, kEntrySize>;
    std::string Key(const Entry& e) const;
    int32_t Find(std::string_view folder, std::string_view name);
    void LoadColumns(std::string_view folder);
    float Field(const uint8_t* record, int column) const noexcept;

    Entry entry_{};
    std::array<int, kKinds> columns_{};
    std::array<int32_t, kKinds> second_numbers_{};
    int32_t width_ = 0;
    const uint8_t* record_ = nullptr;  // the record ReadBar read last
    int32_t records_read_ = 0;
};

}  // namespace mkt
