// alert_host.h — what the alerts need from the program around them: the
// main window's reactions (alert windows redrawn, the workspace auto-flip
// stopped, the alert button flashed, chart windows found and shown), the
// setup dialogs and alert windows, the sound player, the e-mail, and a queue
// to the main thread. The main window fills it when it makes the alert list;
// tests fill it with doubles. An empty entry does nothing (the queue: the
// list keeps the calls until FirePending).
#pragma once
#include <functional>
#include <memory>
#include <string>

class TAlert;

// One setup dialog or alert window over an alert. The alert fills it and
// reads it back; the window never keeps the alert itself: a close handler
// looks the alert up by its id, so a deleted alert is never touched.
class IAlertSetupForm {
public:
    virtual ~IAlertSetupForm() = default;
    // Fills the controls; `on_close` (may be empty) is told whether OK closed
    // a window shown without waiting.
    virtual void LoadSetupForm(TAlert& alert, bool triggered, bool read_only,
                               std::function<void(bool ok)> on_close) = 0;
    // Copies the controls into the alert.
    virtual void ReadSetupForm(TAlert& alert) = 0;
    // Modal; true when closed with OK.
    virtual bool ExecModal() = 0;
    virtual void ShowNonModal() = 0;
    virtual bool IsShowing() const = 0;
};

struct TAlertHost {
    std::function<void()> notify_alerts_changed;
    std::function<void()> stop_auto_flip;
    std::function<void()> flash_alert_button;
    // The main window's "popUp" option: show the alert window when one fires.
    std::function<bool()> alert_popup;
    std::function<bool(const std::string& chart_id)> has_chart_window_with_id;
    std::function<void(const std::string& chart_id)> show_chart_window_with_id;
    std::function<bool(const std::string& symbol, const std::string& interval)> has_chart_window;
    // The dialog of the alert's kind (CreateSetupForm); none: no dialog.
    std::function<std::unique_ptr<IAlertSetupForm>(TAlert& alert)> create_setup_form;
    // Plays a file to its end.
    std::function<void(const std::string& path)> play_sound;
    // Sends the alert's e-mail (symbol, trigger time text, formula, comment).
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)> send_email;
    // Runs the call on the main thread after the current event.
    std::function<void(std::function<void()>)> post;
};
