// study_table.h — every trade-setup study by the tag of its Setups menu item
// (1 to 38): one factory for the chart pane, the trade scanner's list texts
// and the option dialogs. A tag without a study (6 and 12, the hidden
// "HLR" and "%HLR" items) or outside the table makes nothing.
#pragma once
#include "studies/study.h"

#include <memory>
#include <span>
#include <string>

// Makes the study of a row with the option store (none for the studies that
// take none; an option study made without one keeps its defaults).
using TStudyMaker = std::unique_ptr<TStudy> (*)(TQVIniFile* store);

// The makers of a row: an option study made with the store, a study
// without options made without it.
template <class T>
std::unique_ptr<TStudy> MakeStudyWithStore(TQVIniFile* store) {
    return std::make_unique<T>(store);
}
template <class T>
std::unique_ptr<TStudy> MakeStudyWithoutStore(TQVIniFile*) {
    return std::make_unique<T>();
}

struct TStudyTableRow {
    int tag;
    const char* name;          // the descriptor's Name
    const char* description;   // the descriptor's Description
    TStudyMaker maker;         // none for a tag that makes nothing
};

// The rows by tag, 1 to 38 in order.
std::span<const TStudyTableRow> StudyTable();
// The row of a tag; none outside 1..38.
const TStudyTableRow* FindStudyRow(int tag);

// The study of a tag with the store; none for a tag without a study.
std::unique_ptr<TStudy> CreateStudy(int tag, TQVIniFile* store);
// The same without a store (the trade scanner's form for studies without options).
std::unique_ptr<TStudy> CreateStudy(int tag);
// The trade scanner's list text of the tag's study; empty without one.
std::string StudyListText(int tag);
// The study's option dialog when it has one: true when confirmed.
bool EditOptionsIfAny(TStudy& study, QWidget* owner);
