// chart_rec.h — chart records over "Charts.cds" and the chart lookups.
// Deleting a chart takes its swing sets, their pivots and its histograms
// with it, all in one transaction.
#pragma once
#include "core/swings_rec.h"

class TChartRec : public TQvTabRec {
public:
    char Type = '\0';          // interval letter
    int32_t PortfolioNo = 0;
    std::string Vendor;        // data-type code, up to 16
    std::string Dir;           // up to 254
    std::string File;          // up to 60
    std::string Symbol;
    std::string Interval;
    bool AllSessions = false;

    TChartRec() = default;
    // A live chart's record, not yet in the table: ChartNo 0, portfolio 0,
    // Dir and File "X".
    static TChartRec Create(std::string_view name, char type, std::string_view symbol, std::string_view interval,
                            bool allSessions, std::string_view vendor);
    static TChartRec CreateByKey(const std::filesystem::path& dbFolder, int32_t chartNo);
    static TChartRec CreateFromDataSet(const TStatement& row);

    const std::string& GetVendor() const { return Vendor; }
    // The swing sets of a chart in table order.
    static TSwingSetList GetSwingSets(const std::filesystem::path& dbFolder, int32_t chartNo);
    // Deletes every swing set of the chart and their pivots.
    void DeleteSwingSets(const std::filesystem::path& dbFolder) const;

    void ReadFields(const TStatement& row) override;
    void WriteFields(TFieldList& fields) const override;
    std::string GetKeyField() const override { return "ChartNo"; }
    // Appends the chart under a number larger than any ever given.
    void Insert(const std::filesystem::path& dbFolder) override;
    void Delete(const std::filesystem::path& dbFolder) override;
    void Update(const std::filesystem::path& dbFolder) override;
};

bool ChartExists(const std::filesystem::path& dbFolder, int32_t chartNo);
// ChartNo of the chart whose Name, Vendor and File equal the texts exactly;
// failing that, of the chart of that Name and Vendor whose File is a
// composite's item name shown as `file` (ShownItemName): a name stored before
// composites were named apart from plain symbols ("AAA/BBB D") finds the
// composite, unless a chart of a plain security has that very name; -1 when none.
int32_t FindChart(const std::filesystem::path& dbFolder, std::string_view name, std::string_view vendor,
                  std::string_view file);
