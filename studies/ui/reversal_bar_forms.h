// reversal_bar_forms.h — the option dialogs of the reversal-bar studies
// (WRR, GI, LIZ, SOUP, 80/20s). They write their fields as controls, except
// the GI dialog, which writes each field's text.
#pragma once
#include "studies/ui/study_fields_form.h"

#include <vector>

const std::vector<TStudyFormInfo>& ReversalBarFormTable();
void RegisterReversalBarForms();
