// fs_file.h — FSFile, the reader of FS files ("FS"): a 164-byte header, fixed
// price records of 16-bit or 32-bit unsigned values, an optional companion file
// (the path with its last two characters replaced by "VI") with volume and open
// interest, and a fraction table "fsfracs.fil" whose item record is loaded.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <array>

namespace mkt {

// The record views: where each value sits in a record of each kind.
struct FSDaily {
    static uint16_t Date(const uint8_t* r) noexcept;
};
struct FSDaily16 : FSDaily {
    static constexpr size_t kSize = 16;
    static uint32_t Value(const uint8_t* r, int i) noexcept;  // 0 open .. 3 close
};
struct FSDaily32 : FSDaily {
    static constexpr size_t kSize = 24;
    static uint32_t Value(const uint8_t* r, int i) noexcept;
};
struct FSVOI {
    static constexpr size_t kSize = 16;
    static uint16_t Date(const uint8_t* r) noexcept;
};
struct FSVOI16 : FSVOI {
    static uint32_t Volume(const uint8_t* r) noexcept;
    static uint32_t OpenInterest(const uint8_t* r) noexcept;
};
struct FSVOI32 : FSVOI {
    static uint32_t Volume(const uint8_t* r) noexcept;
    static uint32_t OpenInterest(const uint8_t* r) noexcept;
};

class FSFile : public MktFile {
public:
    static constexpr size_t kHeaderSize = 164;
    static constexpr size_t kFractionRecordSize = 128;

    explicit FSFile(const DataTypeEntry& type);

    int32_t Open(std::string_view folder, std::string_view name) override;
    bool ReadBar(MktBarRec& bar) override;

    const std::array<uint8_t, kFractionRecordSize>& FractionRecord() const noexcept { return fraction_; }

private:
    void LoadFraction(std::string_view folder, uint8_t index);
    void OpenCompanion();

    bool wide_ = false;             // 32-bit price values
    bool companion_wide_ = false;
    size_t view_size_ = FSDaily16::kSize;
    File companion_;
    bool has_companion_ = false;
    std::array<uint8_t, kFractionRecordSize> fraction_{};
};

}  // namespace mkt
