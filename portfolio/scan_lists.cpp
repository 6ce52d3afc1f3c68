// scan_lists.cpp — see scan_lists.h.
#include "portfolio/scan_lists.h"

#include "core/folders.h"
#include "core/log.h"
#include "studies/formula_list.h"
#include "studies/study.h"
#include "studies/study_table.h"

#include <algorithm>
#include <exception>

namespace scan_lists {

// Setups-menu tags of each group's studies, in list order.
constexpr int kShortTermTags[] = {14, 18, 1, 4, 2, 3};                // BOOM HVR HVR/IBNR HVR/WR IB/NR NR
constexpr int kReversalTags[] = {5, 7, 8, 9, 38, 27, 29, 30, 34, 33, 32};  // WRR GI LIZ SOUP RD KRD OSRD OSKRD SD SBRD RCD
constexpr int kContinuationTags[] = {13, 10, 24, 11, 15, 16, 17, 19};  // GP 180s IBNR/TC OSD/TC SLING EB EP HVR/TBO

// The category numbers are the ones StudyCategoryText turns into text, so 1 here shows as "TR" in
// the results. The spans only view the arrays above and do not copy them.
constexpr TStudyGroup kGroups[] = {
    {"TREND CONTINUATION OR SHORT-TERM BREAKOUT SET-UPS", 0, true, kShortTermTags},
    {"TREND REVERSAL SET-UPS", 1, true, kReversalTags},
    {"TREND CONTINUATION SET-UPS", 2, true, kContinuationTags},
};

// The indent is part of the stored text, which keeps items apart from headings in ContainsText: a
// caption "Gap" is held as "    Gap", so a group named "Gap" still gets its heading.
constexpr const char* kItemIndent = "    ";

}  // namespace scan_lists

// ---- the check list ----

void TScanCheckList::AddHeading(std::string text) {
    TScanListEntry e;
    e.text = std::move(text);
    // A heading carries no item, so code walking the entries must test for that before using the
    // pointer.
    e.heading = true;
    entries_.push_back(std::move(e));
}

void TScanCheckList::AddItem(std::string text, std::unique_ptr<TChartScanner> item) {
    TScanListEntry e;
    e.text = std::move(text);
    e.item = std::move(item);
    entries_.push_back(std::move(e));
}

bool TScanCheckList::ContainsText(const std::string& text) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const TScanListEntry& e) { return e.text == text; });
}

bool TScanCheckList::AnyChecked() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const TScanListEntry& e) { return !e.heading && e.checked; });
}

void TScanCheckList::SetAllChecked(bool checked) {
    for (TScanListEntry& e : entries_)
        if (!e.heading) e.checked = checked;
}

void TScanCheckList::LoadChecks(const TQVIniFile& store) {
    for (TScanListEntry& e : entries_) {
        // Checks are looked up by the item's own name, not by the indented line text. Items with
        // the same name therefore share one stored check.
        if (e.heading) e.checked = false;
        else if (e.item) e.checked = store.ReadBool(e.item->GetName());
    }
}

void TScanCheckList::SaveChecks(const TQVIniFile& store) const {
    for (const TScanListEntry& e : entries_)
        if (!e.heading && e.item) store.WriteBool(e.item->GetName(), e.checked);
}

// ---- the study groups ----

std::span<const TStudyGroup> StudyGroups() { return scan_lists::kGroups; }

void BuildStudyList(TScanCheckList& list, TQVIniFile* store) {
    for (const TStudyGroup& group : StudyGroups()) {
        list.AddHeading(group.title);
        for (int tag : group.tags) {
            std::unique_ptr<TStudy> study = CreateStudy(tag, store);
            // A tag that yields no study is skipped. show_all is true in all three groups, so at
            // present Listed keeps no study out.
            if (!study || !(study->Listed || group.show_all)) continue;
            study->Category = group.category;
            // Built before the next line moves the study away, after which the pointer is null.
            std::string text = scan_lists::kItemIndent + study->ListText();
            list.AddItem(std::move(text), std::make_unique<TStudyChartScanner>(std::move(study)));
        }
    }
}

// ---- the builders ----

void TBuildStudyScanList::BuildColumns(std::vector<TScanColumn>& columns) const {
    // The order must match AddResultRow, which fills by position: name, date, item, category, then
    // the two references.
    columns.insert(columns.end(), {{245, 0, "Chart Name"},
                                   {70, 0, "Date"},
                                   {90, 0, "Setup"},
                                   {60, 0, "Category"},
                                   {90, 1, "High/Buy Ref."},
                                   {90, 1, "Low/Sell Ref."}});
}

TBuildAlertScanList::TBuildAlertScanList(const std::string& file_name)
    : formulas_(TFormulaList::Create(file_name)) {}
// Defined here because TFormulaList is only forward-declared in the header.
TBuildAlertScanList::~TBuildAlertScanList() = default;

void TBuildAlertScanList::BuildColumns(std::vector<TScanColumn>& columns) const {
    // With four columns AddResultRow stops after the category, so the formula items' reference
    // texts are not shown.
    columns.insert(columns.end(), {{215, 0, "Chart Name"}, {70, 0, "Date"}, {190, 0, "Alert"}, {140, 0, "Category"}});
}

void TBuildAlertScanList::FillList(TScanCheckList& list) {
    for (int i = 0; i < formulas_->Count(); ++i) {
        const std::string group = formulas_->GetMenuGroup(i);
        // A group gets one heading, at its first formula. Formulas in groups A, B, A give the
        // lines A, first, B, second, third.
        if (!list.ContainsText(group)) list.AddHeading(group);
        // The item keeps a reference to this builder's formula list, so the check list must be
        // cleared before the builder goes.
        list.AddItem(scan_lists::kItemIndent + formulas_->GetCaption(i),
                     std::make_unique<TFormulaChartScanner>(*formulas_, i));
    }
}

void TBuildAlertScanList::SaveChanges() { formulas_->SaveToFile(); }

// ---- the two lists ----

TScanLists::TScanLists()
    : daily_store_(kScanDailySection, GetBaseFolder() + "QvDesk.Ini"),
      weekly_store_(kScanWeeklySection, GetBaseFolder() + "QvDesk.Ini") {}

TScanLists::~TScanLists() {
    // Edited formulas are written back when the window goes, too.
    Free();
}

void TScanLists::Free() {
    // Items go before the builders because formula items refer to the lists the builders own.
    daily_.Clear();
    weekly_.Clear();
    // A file that cannot be written is logged (the old file stays whole)
    // and the other one is still written.
    for (std::unique_ptr<TBuildScanList>* builder : {&daily_builder_, &weekly_builder_}) {
        // Taking the builder out of the member first means it is freed even when saving throws,
        // and a second Free finds nothing to write.
        std::unique_ptr<TBuildScanList> b = std::move(*builder);
        if (!b) continue;
        // Free also runs from the destructor, where an escaping exception would end the program.
        try {
            b->SaveChanges();
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
}

void TScanLists::Build(bool alerts) {
    // Must come first: the new builders open the same formula files, so edits have to be on disk
    // before those are read again.
    Free();
    alerts_ = alerts;
    if (alerts) {
        daily_builder_ = std::make_unique<TBuildAlertScanList>(kDailyScanFile);
        weekly_builder_ = std::make_unique<TBuildAlertScanList>(kWeeklyScanFile);
        daily_builder_->FillList(daily_);
        weekly_builder_->FillList(weekly_);
    } else {
        daily_builder_ = std::make_unique<TBuildStudyScanList>();
        weekly_builder_ = std::make_unique<TBuildStudyScanList>();
        BuildStudyList(daily_, &daily_store_);
        BuildStudyList(weekly_, &weekly_store_);
    }
    // Loaded last because LoadChecks only visits entries already in the list.
    daily_.LoadChecks(daily_store_);
    weekly_.LoadChecks(weekly_store_);
}

// Neither Free nor Build calls this, so ticks that should survive a rebuild have to be stored
// beforehand.
void TScanLists::StoreChecks() const {
    daily_.SaveChecks(daily_store_);
    weekly_.SaveChecks(weekly_store_);
}

std::vector<TScanColumn> TScanLists::Columns() const {
    std::vector<TScanColumn> columns;
    // Build makes both builders of the same kind, so the daily one speaks for both lists.
    if (daily_builder_) daily_builder_->BuildColumns(columns);
    return columns;
}
