// range_study_forms.h — the option dialogs of the range-contraction studies
// (NR, IB/NR, HVR, HVR/IBNR, HVR/WR). The two narrow-range dialogs write
// their field's text; the three volatility dialogs write their fields as
// controls.
#pragma once
#include "studies/ui/study_fields_form.h"

#include <vector>

const std::vector<TStudyFormInfo>& RangeStudyFormTable();
void RegisterRangeStudyForms();
