// pivots_rec.h — pivot records over "Pivots.cds", the rows of every swing
// set's pivots. The table has no key: rows are found by SwingsNo, and the
// record's own Insert, Update and Delete do nothing; a swing set's pivots are
// read and stored as a whole.
#pragma once
#include "core/qv_tab_rec.h"

#include <vector>

class TPivotsRec : public TQvTabRec {
public:
    int32_t SwingsNo = 0;
    double Date = 0;
    float Price = 0;
    char Type = '\0';       // 'H' or 'L'
    char PriceType = '\0';  // 'C' when the price is the close, else 'H' or 'L'
    float High = 0;
    float Low = 0;
    float Open = 0;
    float Close = 0;

    TPivotsRec() = default;
    static TPivotsRec CreateFromDataSet(const TStatement& row);
    // Only creates: a pivot has no key to load by.
    static TPivotsRec CreateByKey(const std::filesystem::path&, int32_t) { return {}; }

    void ReadFields(const TStatement& row) override;
    void WriteFields(TFieldList& fields) const override;
    void Insert(const std::filesystem::path&) override {}
    void Delete(const std::filesystem::path&) override {}
    void Update(const std::filesystem::path&) override {}
    // Appends the record as a row of the open "Pivots" table.
    void WriteTo(const TTableDb& db) const;
};

// The pivots of a swing set in table order.
std::vector<TPivotsRec> LoadSwingPivots(const std::filesystem::path& dbFolder, int32_t swingsNo);
// Replaces the pivots of a swing set by these (each stored under swingsNo),
// in one transaction.
void StoreSwingPivots(const std::filesystem::path& dbFolder, int32_t swingsNo, const std::vector<TPivotsRec>& pivots);
