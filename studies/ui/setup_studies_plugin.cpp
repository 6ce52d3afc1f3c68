// setup_studies_plugin.cpp — see setup_studies_plugin.h.
#include "studies/ui/setup_studies_plugin.h"

#include "studies/day_studies.h"
#include "studies/ui/day_study_forms.h"
#include "studies/ui/range_study_forms.h"
#include "studies/ui/reversal_bar_forms.h"

// Registers the option dialogs of the range, reversal-bar and day studies and installs the day
// studies used by formulas.
void RegisterSetupStudies() {
    RegisterRangeStudyForms();
    RegisterReversalBarForms();
    RegisterDayStudyForms();
    InstallFormulaDayStudies();
}
