// analysis_alert_form.h — an analysis's own alert window
// (TQvAnalysis::CreateAlertForm) as its alert's setup road drives it: the
// alert's trigger time (0: not fired) and what the alert wants to hear as
// the window closes (whether with OK). The window itself writes the alert's
// comment, sound and e-mail choice into the analysis.
#pragma once
#include <functional>

class IAnalysisAlertForm {
public:
    virtual ~IAnalysisAlertForm() = default;
    virtual void SetTriggerTime(double trigger_time) = 0;
    virtual void SetCloseHandler(std::function<void(bool ok)> handler) = 0;
    // A fired alert's window is being shown.
    virtual void PrepareForAlert() = 0;
};
