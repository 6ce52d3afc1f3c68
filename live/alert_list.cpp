// alert_list.cpp — the alert list of alerts.h: its file, adding and
// deleting, the bar-update tests and the queued firing.
#include "core/chart.h"
#include "core/damaged_file.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/prompt.h"
#include "core/xml_attr.h"
#include "live/alerts.h"
#include "studies/qv_analysis.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Keeps the alerts of one XML file: loads and saves them, adds and removes them, tests them on bar
// updates and fires the hits. A tag picks the class at load, while CreateAlert builds by the kind
// in a request. CheckBarUpdate lets the alerts test themselves; a hit comes back through
// PostTrigger as a queued call that finds the alert again by its id. Adding and deleting end in
// SaveToFile, and NotifyChanged tells the host. The list owns its alerts, so a pointer taken from
// it holds until RemoveAlert or the destructor.
std::unique_ptr<TAlert> MakeAlertOfTag(const std::string& tag, TAlertList& owner) {
    if (tag == "alert") return std::make_unique<TAlert>(owner);
    if (tag == "barAlert") return std::make_unique<TLastBarAlert>(owner);
    if (tag == "chartAlert") return std::make_unique<TFullChartAlert>(owner);
    if (tag == "DualTimeFrameAlert") return std::make_unique<TQVDualTimeFrameMomentumAlert>(owner);
    if (tag == "QVOscObOs") return std::make_unique<TQVOscOBorOSAlert>(owner);
    // "indcatorAlert" among them: its analysis adds it again when it is made.
    return nullptr;
}

}  // namespace

TAlertList::TAlertList(TAlertHost host, std::string path)
    : host_(std::move(host)), path_(path.empty() ? GetAlertsFolder() + "/alerts.qv" : std::move(path)) {}

// Posted calls may still wait in the host's queue: alive_ turns false first, so one that runs now
// or later does nothing.
TAlertList::~TAlertList() {
    *alive_ = false;
    if (IndicatorAlertList() == this) SetIndicatorAlertList(nullptr);
    while (!alerts_.empty()) {
        std::unique_ptr<TAlert> last = std::move(alerts_.back());
        alerts_.pop_back();
        last.reset();
    }
}

// ---- the file ----

bool TAlertList::LoadFromFile(bool ask_to_connect) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return true;
    try {
        pugi::xml_document doc;
        std::string problem;
        if (!LoadXmlFile(doc, path_, &problem)) {
            CurrentPrompt().ShowMessage("error in \"" + path_ + "\": " + problem, "");
            keep_backup_before_save_ = true;
            return false;
        }
        const pugi::xml_node root = doc.child("QV6");
        email_enabled_ = ReadXmlBool(root.child("properties"), "emailEnabled", false);
        if (const pugi::xml_node alerts = root.child("alerts")) LoadAlerts(alerts, ask_to_connect);
    } catch (const std::exception& e) {
        Log().LogError(std::string("Error loading alert list: ") + e.what());
        keep_backup_before_save_ = true;
    }
    // False also after a partial load: one skipped alert or one formula that does not compile is
    // enough.
    return !keep_backup_before_save_;
}

void TAlertList::LoadAlerts(const pugi::xml_node& alerts, bool ask_to_connect) {
    // Earlier builds wrote the alerts' dates in the short date of the
    // writer's locale: a date of the file whose day or month is above 12
    // tells the order of the others.
    std::vector<std::string> texts;
    for (pugi::xml_node node = alerts.first_child(); node; node = node.next_sibling())
        for (const char* name : {"syntaxFormula", "formula", "userFormula", "triggerTime"})
            texts.emplace_back(node.attribute(name).as_string());
    loading_slash_order_ = clauses::SlashOrderOf(texts);
    // Puts the order back to unknown however the function is left, so that the dates of this file
    // do not decide how a later text is read.
    struct TOrderEnd {
        clauses::TSlashOrder& order;
        ~TOrderEnd() { order = clauses::TSlashOrder::kUnknown; }
    } order_end{loading_slash_order_};
    for (pugi::xml_node node = alerts.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        std::unique_ptr<TAlert> alert = MakeAlertOfTag(node.name(), *this);
        if (!alert) continue;
        // One bad alert costs only itself: the others still load, and the
        // file is kept aside before it is next written.
        try {
            alert->LoadFromXml(node);
        } catch (const std::exception& e) {
            Log().LogError(std::string("Error loading alert list: an alert was skipped: ") + e.what());
            keep_backup_before_save_ = true;
            continue;
        }
        try {
            alert->CompileFormula();
        } catch (const std::exception& e) {
            // compiled_ is still null here, so the alert stays in the list and EvaluateFormula
            // answers false for it.
            Log().LogError("Error loading alert list: the formula of the alert on " + alert->Symbol + " (" +
                           alert->UserFormula + ") does not compile and is kept as text: " + e.what());
            keep_backup_before_save_ = true;
        }
        alert->Subscribe(ask_to_connect);
        // The user is asked to connect at most once per load.
        if (!alert->IsListening()) ask_to_connect = false;
        alerts_.push_back(std::move(alert));
    }
}

// Says why a save failed: logged every time, shown once until a save succeeds.
void TAlertList::TellSaveFailed(const std::string& message) {
    Log().LogError(message);
    if (!save_failure_shown_) {
        save_failure_shown_ = true;
        ShowMessageBox(message);
    }
}

bool TAlertList::SaveToFile() {
    // What a damaged file held beyond the alerts read from it is in no alert:
    // without a copy kept beside it, it is not written over.
    if (keep_backup_before_save_) {
        const TDamagedCopy kept = KeepDamagedFile(path_, "alert list");
        if (!kept.may_replace) {
            TellSaveFailed(kept.refusal);
            return false;
        }
        keep_backup_before_save_ = false;
    }
    std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
    pugi::xml_node root = doc->append_child("QV6");
    root.append_attribute("version") = "6.01";
    WriteXmlBool(root.append_child("properties"), "emailEnabled", email_enabled_);
    pugi::xml_node alerts = root.append_child("alerts");
    for (const auto& alert : alerts_) alert->AddToXml(alerts);
    std::string why;
    if (SaveXmlDocument(*doc, path_, &why)) {
        save_failure_shown_ = false;
        return true;
    }
    // The reason the system gave (a full disk, a read-only folder, ...), not a guess.
    TellSaveFailed("Unable to save Alert list. \"" + path_ + "\" could not be written: " + why);
    return false;
}

// ---- the alerts ----

TAlert* TAlertList::FindById(uint64_t id) const {
    for (const auto& alert : alerts_)
        if (alert->Id() == id) return alert.get();
    return nullptr;
}

// Builds an alert that the caller owns and that is not in the list yet. The order counts: Symbol
// and Interval are set first because the kind's own defaults and TakeSettingsOf read the interval,
// and the formula is compiled before live data can come in. An indicator request without an
// analysis and an unknown kind give null; an exception from the compile passes to the caller and
// the alert is freed.
std::unique_ptr<TAlert> TAlertList::CreateAlert(const TAlertRequest& r) {
    std::unique_ptr<TAlert> alert;
    switch (r.kind) {
        case kAlertLastBar: alert = std::make_unique<TLastBarAlert>(*this); break;
        case kAlertFullChart: alert = std::make_unique<TFullChartAlert>(*this); break;
        case kAlertIndicator:
            if (!r.analysis) return nullptr;
            alert = std::make_unique<TIndicatorAlert>(*this, *r.analysis);
            alert->SyntaxFormula = r.syntax_formula;
            break;
        case kAlertDualTimeFrame: alert = std::make_unique<TQVDualTimeFrameMomentumAlert>(*this); break;
        case kAlertQVOscObOs: alert = std::make_unique<TQVOscOBorOSAlert>(*this); break;
        default: return nullptr;
    }
    alert->Symbol = r.symbol;
    alert->Interval = r.interval;
    alert->Live = r.live;
    alert->Scenario = r.scenario;
    switch (r.kind) {
        case kAlertIndicator:
            alert->CompleteBarOnly = r.complete_bar_only;
            alert->HasBhlOption = r.has_bhl_option;
            // Formula stays empty for this kind, so CompileFormula below has nothing to do: the
            // analysis makes the test.
            alert->UserFormula = r.analysis->GetAlertFormulaText();
            alert->Comment = r.analysis->AlertSettings.Comment;
            break;
        default:
            alert->SyntaxFormula = r.syntax_formula;
            alert->Formula = r.formula;
            alert->UserFormula = r.user_formula;
            break;
    }
    switch (r.kind) {
        case kAlertFullChart:
            alert->CompleteBarOnly = r.complete_bar_only;
            alert->HasBhlOption = r.has_bhl_option;
            break;
        case kAlertDualTimeFrame:
            alert->CompleteBarOnly = true;
            alert->HasBhlOption = true;
            // Needs the Interval set above: a "D" chart gets weekly slow bars, a "60" chart
            // 60-minute ones.
            static_cast<TQVDualTimeFrameMomentumAlert&>(*alert).SetSlowTypeFromInterval();
            // No numbers of its own yet: its dialog shows the QV.INI ones.
            static_cast<TQVDualTimeFrameMomentumAlert&>(*alert).ClearLengths();
            break;
        case kAlertQVOscObOs:
            alert->CompleteBarOnly = true;
            static_cast<TQVOscOBorOSAlert&>(*alert).OBOSTrigger = 2;
            static_cast<TQVOscOBorOSAlert&>(*alert).ClearLengths();
            break;
        default: break;
    }
    // Copied settings come after the defaults above so that they win; those of another kind are
    // left alone.
    if (r.settings_of && r.settings_of->GetKind() == r.kind) alert->TakeSettingsOf(*r.settings_of);
    if (!r.comment.empty()) alert->Comment = r.comment;
    alert->BacktestPane = r.chart_box;
    alert->CompileFormula();
    alert->Subscribe(true);
    return alert;
}

// The dialog is skipped for an analysis's alert and for a quiet request that brings a formula. A
// cancelled dialog gives null, and the alert goes together with its subscription.
TAlert* TAlertList::AddAlert(const TAlertRequest& request) {
    std::unique_ptr<TAlert> alert = CreateAlert(request);
    if (!alert) return nullptr;
    if (!request.analysis && !(request.quiet && !request.formula.empty()))
        if (!alert->ShowSetupDialog(false, request.read_only)) return nullptr;
    // The pane serves Backtest while the dialog is open; with null, Backtest returns an empty
    // result.
    alert->BacktestPane = nullptr;
    // An alert made for a backtest served only its dialog.
    if (request.chart_box) return nullptr;
    TAlert* kept = alert.get();
    alerts_.push_back(std::move(alert));
    SaveToFile();
    NotifyChanged();
    return kept;
}

// Compares addresses, so a pointer the list does not hold is ignored. The file is not written
// here: DeleteAlert, DeleteAll and DeleteTriggered save when their removals are done.
void TAlertList::RemoveAlert(TAlert* alert) {
    const auto it = std::find_if(alerts_.begin(), alerts_.end(), [&](const auto& a) { return a.get() == alert; });
    if (it == alerts_.end()) return;
    // Out of the list before it is freed: what its destruction sets off
    // (its analysis going) finds a list without it.
    std::unique_ptr<TAlert> gone = std::move(*it);
    alerts_.erase(it);
    gone.reset();
    NotifyChanged();
}

void TAlertList::DeleteAlert(TAlert* alert) {
    RemoveAlert(alert);
    SaveToFile();
}

void TAlertList::DeleteAll() {
    while (!alerts_.empty()) RemoveAlert(alerts_.back().get());
    SaveToFile();
}

void TAlertList::DeleteTriggered() {
    // Backwards, so an erase shifts just the items already visited. The count is read again
    // because a removal can set off others: with i = 3 and three alerts left, index 3 is skipped.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count() && Item(i)->Status == 1) RemoveAlert(Item(i));
    SaveToFile();
}

bool TAlertList::HasTriggered() const {
    return std::any_of(alerts_.begin(), alerts_.end(), [](const auto& a) { return a->Status == 1; });
}

bool TAlertList::HasInactiveLiveAlert() const {
    return std::any_of(alerts_.begin(), alerts_.end(), [](const auto& a) { return !a->IsListening(); });
}

void TAlertList::RestartListeners() {
    for (int i = 0; i < Count(); ++i) {
        TAlert* alert = Item(i);
        if (alert->IsListening()) continue;
        alert->RequestData();
        if (alert->IsListening()) continue;
        // A feed that is still down stops the walk; a request refused on a
        // connected feed (an unknown symbol) costs only its own alert.
        if (!alert->listener_ || !alert->listener_->FeedConnected()) break;
        Log().LogError("The alert on " + alert->Symbol + " could not request live data");
    }
    NotifyChanged();
}

void TAlertList::CheckBarUpdate(bool bar_forming, const std::string& symbol, const std::string& interval,
                                const TBar& bar, TChart* chart) {
    // Last-bar alerts read the scratch chart and not the chart passed in, so the new bar goes
    // there before the walk.
    AlertScratchChart().ReplaceLastBar(bar);
    for (int i = 0; i < Count(); ++i) {
        TAlert* alert = Item(i);
        // While a bar forms, complete-bar alerts wait, except one that awaits its confirmation: a
        // break of the previous bar's high or low counts inside the bar too.
        if (bar_forming && alert->CompleteBarOnly && !alert->ConfirmationPending) continue;
        // A hit is queued and not fired here, so the walk does not meet the changes that firing
        // makes.
        alert->CheckChart(symbol, interval, chart);
    }
}

void TAlertList::ShowAlertWindow(TAlert* alert) {
    if (alert && FindById(alert->Id()) == alert) alert->ShowAlertWindow(false);
}

void TAlertList::NotifyChanged() {
    if (host_.notify_alerts_changed) host_.notify_alerts_changed();
}

void TAlertList::SetEmailEnabled(bool value) {
    email_enabled_ = value;
    SaveToFile();
}

// ---- firing ----

void TAlertList::Post(std::function<void()> call) {
    // A call that runs after the list is gone does nothing.
    std::weak_ptr<bool> alive = alive_;
    // The weak pointer covers a list already freed, the flag one whose destructor is still
    // running.
    auto guarded = [alive, call = std::move(call)] {
        if (const auto a = alive.lock(); a && *a) call();
    };
    if (host_.post)
        host_.post(std::move(guarded));
    else
        pending_.push_back(std::move(guarded));
}

// Carries the id and not the pointer: if the alert is deleted before the call runs, FireById finds
// nothing. Two posts for one alert fire it once, since Trigger returns when Status is already 1.
void TAlertList::PostTrigger(const TAlert& alert) {
    const uint64_t id = alert.Id();
    Post([this, id] { FireById(id); });
}

void TAlertList::PostEmail(const TAlert& alert) {
    const uint64_t id = alert.Id();
    // The texts are read when the call runs, so the mail carries the comment as it is then.
    Post([this, id] {
        const TAlert* a = FindById(id);
        if (a && host_.send_email) host_.send_email(a->Symbol, a->GetTriggerTimeText(), a->UserFormula, a->Comment);
    });
}

// Calls may post more while they run, as Trigger does with its e-mail. Swapping pending_ out keeps
// the vector being walked unchanged, and the outer loop goes round again: round one fires the
// alert, round two sends its mail.
void TAlertList::FirePending() {
    while (!pending_.empty()) {
        std::vector<std::function<void()>> calls;
        calls.swap(pending_);
        for (auto& call : calls) call();
    }
}

void TAlertList::FireById(uint64_t id) {
    if (TAlert* alert = FindById(id)) alert->Trigger();
}

// ---- the analyses' alerts ----

IIndicatorAlert* TAlertList::AddIndicatorAlert(const TIndicatorAlertRequest& request, TQvAnalysis& analysis) {
    TAlertRequest r;
    r.kind = kAlertIndicator;
    r.symbol = request.symbol;
    r.interval = request.interval;
    r.live = request.live;
    r.scenario = request.scenario;
    r.syntax_formula = "No Formula";
    r.complete_bar_only = request.complete_bar_only;
    r.has_bhl_option = request.has_bhl_option;
    r.analysis = &analysis;
    return dynamic_cast<TIndicatorAlert*>(AddAlert(r));
}

// The alert is matched by address through dynamic_cast, since the caller knows it just by its
// interface. The return right after the delete is needed: the erase invalidates the loop's
// iterators.
void TAlertList::DeleteAlert(IIndicatorAlert& alert) {
    for (const auto& a : alerts_)
        if (auto* indicator = dynamic_cast<TIndicatorAlert*>(a.get()); indicator && indicator == &alert) {
            DeleteAlert(a.get());
            return;
        }
}
