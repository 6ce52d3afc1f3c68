// analysis_alerts.h — what a chart analysis asks of the main alert list and of
// the indicator alert it registers there. The alert list owns the alert; the
// alert keeps a non-owning reference to its analysis. Whichever goes first
// takes the other with it: deleting the alert from the list frees the
// analysis through its owner, destroying the analysis deletes the alert. The
// alert list of the live-data subsystem implements these; until it installs
// itself no analysis can register an alert.
#pragma once
#include <string>

class TQvAnalysis;

// The indicator alert as the analysis sees it.
class IIndicatorAlert {
public:
    virtual ~IIndicatorAlert() = default;
    // The alert has fired (its status is "triggered"); an armed alert has not.
    virtual bool IsTriggered() const = 0;
    // The date-time it fired at; 0 while it is armed.
    virtual double TriggeredAt() const = 0;
    // The same as the user reads it (the short date and time).
    virtual std::string TriggerTimeText() const = 0;
    // Takes over the analysis's comment, sound file and e-mail flag.
    virtual void TakeSettings(const std::string& comment, const std::string& sound, bool email) = 0;
    virtual void Rearm() = 0;
    // Fired at the time the text gives: the stored form, or a short date and
    // time an older file holds; the present time when it is no date.
    virtual void SetTriggered(const std::string& trigger_time) = 0;
    // Takes over the analysis's formula text and comment again.
    virtual void RefreshFromAnalysis() = 0;
    // Set while the alert itself is being destroyed.
    virtual bool IsDestroying() const = 0;
};

// What the analysis hands over to have its alert registered.
struct TIndicatorAlertRequest {
    std::string symbol;
    std::string interval;
    bool live = false;
    bool has_bhl_option = false;
    bool complete_bar_only = false;
    std::string scenario = "0";
};

class IIndicatorAlertList {
public:
    virtual ~IIndicatorAlertList() = default;
    // Adds an indicator alert (kind 5) bound to the analysis without asking
    // the user, tells the alert windows and saves the alert file. The alert
    // takes its formula text (GetAlertFormulaText) and comment from the
    // analysis. nullptr when none could be added.
    virtual IIndicatorAlert* AddIndicatorAlert(const TIndicatorAlertRequest& request, TQvAnalysis& analysis) = 0;
    // Releases the alert, tells the alert windows and saves the alert file.
    // The alert, being destroyed, calls TQvAnalysis::AlertDestroyed.
    virtual void DeleteAlert(IIndicatorAlert& alert) = 0;
};

// The main window's alert list; nullptr until it is installed.
IIndicatorAlertList* IndicatorAlertList();
void SetIndicatorAlertList(IIndicatorAlertList* list);
