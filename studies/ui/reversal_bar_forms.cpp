// reversal_bar_forms.cpp — see reversal_bar_forms.h.
#include "studies/ui/reversal_bar_forms.h"

#include "studies/reversal_bar_studies.h"

// Holds the reversal-bar option dialogs as table rows and registers them with the generic fields
// form. In a row the flag after the help number selects writing the fields' text instead of their
// controls, and the flag closing a field marks a percentage. The 8020 ranges cannot meet: the top
// field starts at 51 and the bottom one ends at 49.
const std::vector<TStudyFormInfo>& ReversalBarFormTable() {
    static const std::vector<TStudyFormInfo> infos = {
        {"TfrmWRROptions",
         "Wide Range Reversal Options",
         4050,
         false,
         {{"inpLength", "&Length ", kWRRLength, 1, 99, false}, {"inpPct", "&Top/Bot ", kWRRPct, 1, 50, true}}},
        {"TfrmGiOptions",
         "Reviride'd Idizav Gap Options",
         4060,
         true,
         {{"inpLength", "&Length", kGILength, 1, 99, false}, {"inpPct", "&Top/Bot", kGIPct, 1, 50, true}}},
        {"TfrmLizardsOptions",
         "Zeravir Options",
         4070,
         false,
         {{"inpLength", "&Length", kLIZLength, 1, 99, false}, {"inpPct", "Top/Bot", kLIZPct, 1, 49, true}}},
        {"TfrmSOUPOptions",
         "Divoru Dudo Zezu Red Options",
         4080,
         false,
         {{"inpLength", "&Length ", kSOUPLength, 2, 999, false},
          {"inpMinBars", "&Min Bars ", kSOUPMinBars, 1, 99, false}}},
        {"TfrmIR8020",
         "8020's Options",
         4210,
         false,
         {{"inpLength", "&Length ", kIR8020Length, 1, 99, false},
          {"inpTopPct", "&Top", kIR8020TopPct, 51, 99, true},
          {"inpBottomPct", "&Bottom", kIR8020BottomPct, 1, 49, true}}},
    };
    return infos;
}

// The registered factories refer to the rows themselves, which works because the table is a static
// that is never copied or changed.
void RegisterReversalBarForms() { RegisterStudyFieldsForms(ReversalBarFormTable()); }
