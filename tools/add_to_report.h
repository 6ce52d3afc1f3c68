// add_to_report.h — the question a tool in report mode asks once its
// projection is drawn. No throws the projection away, so Return answers Yes.
#pragma once
#include "core/prompt.h"

#include <cstdint>

inline constexpr const char* kAddToReportQuestion = "Do you want to add this to the report?";
inline constexpr uint16_t kAddToReportButtons = kBtnYes | kBtnNo | kBtnYesByDefault;
