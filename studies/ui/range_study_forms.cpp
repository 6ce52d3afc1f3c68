// range_study_forms.cpp — see range_study_forms.h.
#include "studies/ui/range_study_forms.h"

#include "studies/range_studies.h"

// Describes the option dialogs of the range studies as data and registers them, so that one
// generic form class can build, fill and save them all. Each row gives the dialog's class name,
// caption, help number and write mode, then its fields with their option and range. The table is a
// static built on the first call, and registration keeps references to its rows, so it must stay
// alive and unchanged.
const std::vector<TStudyFormInfo>& RangeStudyFormTable() {
    static const std::vector<TStudyFormInfo> infos = {
        {"TfrmNROptions", "Narrow Range Options", 4043, true, {{"inpLength", "&Length: ", kNRLength, 1, 99, false}}},
        {"TfrmIBNROptions", "IB / NR Options", 4041, true, {{"inpLength", "&Length: ", kIBNRLength, 1, 99, false}}},
        {"TfrmHvrOptions",
         "HVR Options",
         4160,
         false,
         {{"inpShort1", "Short &1", kHVRShort1, 2, 99, false},
          {"inpShort2", "Short &2", kHVRShort2, 2, 99, false},
          {"inpLong", "&Long", kHVRLong, 2, 999, false},
          {"inpPct", "&Ratio", kHVRPct, 1, 99, true}}},
        {"TfrmHVRIBNROptions",
         "HVR / IBNR Options",
         4010,
         false,
         {{"inpLength", "&NR", kHVRIBNRLength, 1, 99, false},
          {"inpPct", "&Ratio", kHVRIBNRPct, 1, 99, true},
          {"inpShort", "&Short", kHVRIBNRShort, 1, 99, false},
          {"inpLong", "&Long", kHVRIBNRLong, 1, 999, false}}},
        {"TfrmHVRWROptions",
         "HVR / WR Options",
         4042,
         false,
         {{"inpLength", "&WR", kHVRWRLength, 1, 99, false},
          {"inpPct", "&Ratio", kHVRWRPct, 1, 50, true},
          {"inpShort", "&Short", kHVRWRShort, 1, 99, false},
          {"inpLong", "&Long", kHVRWRLong, 1, 999, false}}},
    };
    return infos;
}

// A dialog added to the table needs no further code: it is registered under the class name in its
// row.
void RegisterRangeStudyForms() { RegisterStudyFieldsForms(RangeStudyFormTable()); }
