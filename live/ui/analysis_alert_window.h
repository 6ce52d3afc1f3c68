// analysis_alert_window.h — the setup dialog and alert window of an alert
// that a chart analysis owns: the analysis's own alert window
// (TQvAnalysis::CreateAlertForm), driven through the alert's setup road as
// every other kind's dialog is. The window writes its choices into the
// analysis; the alert takes them from there when it closes.
#pragma once
#include "live/alert_host.h"

#include <memory>

class TIndicatorAlert;

// None when the alert's analysis makes no window of its own.
std::unique_ptr<IAlertSetupForm> CreateAnalysisAlertWindow(TIndicatorAlert& alert);
