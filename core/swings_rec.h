// swings_rec.h — swing-set records over "Swings.cds", the parameters they are
// made from, and the functions that find, count and delete swing sets.
// A swing set's pivots (in "Pivots.cds") always go with it.
#pragma once
#include "core/qv_tab_rec.h"

#include <memory>
#include <vector>

// The swing-detection parameters the swing code fills and hands on.
struct TSwingParams {
    int32_t MinBars = 0;
    int32_t TriggerBars = 0;
    float SwingPct = 0;
    float UpdatePct = 0;
    int32_t UpdateMinBars = 0;
    bool UseCloses = false;
    bool ATRSwings = false;
    int32_t ATRLength = 0;
    double ATRFactor = 0;
};

class TSwingsRec : public TQvTabRec {
public:
    int32_t ChartNo = 0;
    char Type = '\0';
    int32_t TriggerBars = 0;
    int32_t MinBars = 0;
    float SwingPct = 0;
    float UpdatePct = 0;
    int32_t UpdateMinBars = 0;
    bool UseCloses = false;
    bool isATR = false;
    int32_t ATRLength = 0;
    double ATRFactor = 0;

    TSwingsRec() = default;
    // A new record, not yet in the table: key 0, empty name.
    static TSwingsRec Create(int32_t chartNo, char type, const TSwingParams& params);
    static TSwingsRec CreateByKey(const std::filesystem::path& dbFolder, int32_t swingsNo);
    static TSwingsRec CreateFromDataSet(const TStatement& row);

    // Key 0 and empty name, so that the next Insert stores a copy.
    void Clear() {
        key_ = 0;
        name_.clear();
    }

    void ReadFields(const TStatement& row) override;
    void WriteFields(TFieldList& fields) const override;
    std::string GetKeyField() const override { return "SwingsNo"; }
    void Insert(const std::filesystem::path& dbFolder) override;
    // Deletes the set's pivots and its row, in one transaction.
    void Delete(const std::filesystem::path& dbFolder) override;
    void Update(const std::filesystem::path& dbFolder) override;
};

using TSwingSetList = std::vector<std::unique_ptr<TSwingsRec>>;

// Deletes the pivots of a swing set (logs instead of raising, as DeleteTableRows).
void DeleteSwingPivots(const std::filesystem::path& dbFolder, int32_t swingsNo);
// In a connection holding "Swings" and "Pivots": the set's pivots, then its row.
void DeleteSwingSetRow(const TSwingsRec& set, const TTableDb& db);
// In a connection holding "Swings" and "Pivots": every set of the chart,
// last to first, each with its pivots.
void DeleteChartSwingSets(const TTableDb& db, int32_t chartNo);
// SwingsNo of the set of that chart with exactly that name (case counts); 0 when none.
int32_t FindSwingSet(const std::filesystem::path& dbFolder, int32_t chartNo, std::string_view name);
// The same in a connection holding "Swings" (inside the caller's transaction).
int32_t FindSwingSet(const TTableDb& db, int32_t chartNo, std::string_view name);
int CountSwingSets(const std::filesystem::path& dbFolder, int32_t chartNo);

// Put before the table's own reason when "Swings.cds" or "Pivots.cds" cannot
// be read or written: nothing in it was changed.
inline constexpr const char* kSwingTableDamaged =
    "The table of swing files is damaged or cannot be read; it is left as it is.\n\r";
