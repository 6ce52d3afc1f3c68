// scan_lists.h — the trade scanner's two check lists (daily and weekly):
// their headings and scan items, the builders that fill them with the setup
// studies in their three groups or with the formulas of the alert formula
// files "DailyScan.xml" and "WeeklyScan.xml", the result columns of each
// kind, and the check states kept in QvDesk.Ini sections "ScanOptions Daily"
// and "ScanOptions Weekly" under each item's name. The studies of each list
// keep their options in their list's section.
#pragma once
#include "core/qv_ini_file.h"
#include "portfolio/scan_items.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TFormulaList;

// One result column: width in pixels, alignment (0 left, 1 right), title.
struct TScanColumn {
    int32_t width = 0;
    uint8_t alignment = 0;
    std::string title;   // at most 15 characters
};

// One line of a check list: a disabled heading, or an item with its check.
struct TScanListEntry {
    std::string text;
    bool heading = false;
    bool checked = false;
    std::unique_ptr<TChartScanner> item;
};

class TScanCheckList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    TScanListEntry& Entry(int index) { return entries_.at(static_cast<size_t>(index)); }
    const TScanListEntry& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }
    void Clear() { entries_.clear(); }
    void AddHeading(std::string text);
    void AddItem(std::string text, std::unique_ptr<TChartScanner> item);
    bool ContainsText(const std::string& text) const;
    // Any item (not a heading) ticked.
    bool AnyChecked() const;
    // Ticks or clears every item; headings stay as they are.
    void SetAllChecked(bool checked);
    // The items' checks from the store, each under the item's name, false when missing.
    void LoadChecks(const TQVIniFile& store);
    void SaveChecks(const TQVIniFile& store) const;

private:
    std::vector<TScanListEntry> entries_;
};

// A group of setup studies as the scanner lists them, by Setups-menu tag.
struct TStudyGroup {
    const char* title;
    uint8_t category;
    bool show_all;
    std::span<const int> tags;
};
// The three groups in list order.
std::span<const TStudyGroup> StudyGroups();

// Fills the list with the three groups: each title as a heading, then a
// study item per study of the group ("    " + its list text), made on the
// store, with its Category set to the group's.
void BuildStudyList(TScanCheckList& list, TQVIniFile* store);

class TBuildScanList {
public:
    virtual ~TBuildScanList() = default;
    // Appends the result columns of this kind.
    virtual void BuildColumns(std::vector<TScanColumn>& columns) const = 0;
    virtual void FillList(TScanCheckList& list) = 0;
    // Writes back what the list's items may have changed; nothing for setups.
    virtual void SaveChanges() {}
};

class TBuildStudyScanList : public TBuildScanList {
public:
    void BuildColumns(std::vector<TScanColumn>& columns) const override;
    // The setup lists are filled by BuildStudyList.
    void FillList(TScanCheckList&) override {}
};

class TBuildAlertScanList : public TBuildScanList {
public:
    // The formula file of that name in the formulas folder.
    explicit TBuildAlertScanList(const std::string& file_name);
    ~TBuildAlertScanList() override;
    void BuildColumns(std::vector<TScanColumn>& columns) const override;
    // Per formula in file order: its group as a heading when the list does
    // not hold that text yet, then the formula as "    " + its caption.
    void FillList(TScanCheckList& list) override;
    // Writes the formula file back, so that edited formulas survive.
    void SaveChanges() override;
    TFormulaList& Formulas() const { return *formulas_; }

private:
    std::unique_ptr<TFormulaList> formulas_;
};

inline constexpr const char* kScanDailySection = "ScanOptions Daily";
inline constexpr const char* kScanWeeklySection = "ScanOptions Weekly";

// The window's two lists with their builders and option stores.
class TScanLists {
public:
    TScanLists();
    ~TScanLists();

    // Frees the items and builders (an alert builder writes its file back
    // first), builds both lists for setups or for alerts, and loads the checks.
    void Build(bool alerts);
    // Frees the items, then the builders, writing an alert file back first.
    void Free();
    void StoreChecks() const;
    bool AnyChecked() const { return daily_.AnyChecked() || weekly_.AnyChecked(); }

    TScanCheckList& Daily() { return daily_; }
    TScanCheckList& Weekly() { return weekly_; }
    // The daily builder's result columns (none before Build).
    std::vector<TScanColumn> Columns() const;
    bool Alerts() const { return alerts_; }

private:
    TQVIniFile daily_store_, weekly_store_;
    std::unique_ptr<TBuildScanList> daily_builder_, weekly_builder_;
    TScanCheckList daily_, weekly_;
    bool alerts_ = false;
};
