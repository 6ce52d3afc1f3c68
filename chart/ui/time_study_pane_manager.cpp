// time_study_pane_manager.cpp — see time_study_pane_manager.h.
#include "chart/ui/time_study_pane_manager.h"

#include "chart/ui/chart_box.h"
#include "common/civil_date.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/xml_attr.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>

#include <algorithm>
#include <map>
#include <chrono>
#include <cmath>

namespace {

// Keeps the time-study panes of one chart window in step with a tab bar: tab i stands for
// panes_[i], while the pane numbers callers use count from 1. IsShown decides visibility from
// all_hidden_, tabbed_ and the current tab, and ShowAll and BringSelectedToFront apply its answer
// to the widgets. A change of number, size or hiding ends in the relayout_ callback, and Layout
// then takes the panes' share from the chart's height. Selecting a tab recomputes and paints the
// pane that comes forward. RestoreXml builds analyses through the makers kept here by tag, so
// these must be registered before a window is read.
std::map<std::string, TTimeStudyAnalysisMaker>& Makers() {
    static std::map<std::string, TTimeStudyAnalysisMaker> makers;
    return makers;
}

// Zero means that no height has been set and the primary screen is asked.
int g_screen_height = 0;

// A new pane's tab until its analysis names it.
const QString kNoDataCaption = QStringLiteral("No Data");

// Without any screen the answer is 600, which makes the scale in PaneHeightFor exactly 1.
int ScreenHeight() {
    if (g_screen_height > 0) return g_screen_height;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 600;
}

// Whole days since 1 January 1970 in UTC, shifted to a day serial in which that date is 25569 and
// the next day 25570.
double Today() {
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<double>(days.time_since_epoch().count()) + 25569.0;
}

}  // namespace

// An empty function is refused without a log line, so RestoreXml can call whatever maker it finds
// without testing it.
bool RegisterTimeStudyAnalysisMaker(const std::string& tag, TTimeStudyAnalysisMaker maker) {
    if (!maker) return false;
    auto [it, added] = Makers().try_emplace(tag, std::move(maker));
    if (!added) Log().LogWarning("A time study maker for \"" + tag + "\" is registered already; the second is ignored");
    return added;
}

bool HasTimeStudyAnalysisMaker(const std::string& tag) { return Makers().count(tag) > 0; }

void UnregisterTimeStudyAnalysisMaker(const std::string& tag) { Makers().erase(tag); }

void ClearTimeStudyAnalysisMakers() { Makers().clear(); }

TTimeStudyManager::TTimeStudyManager(QWidget* window, TQvChartBox* chart_box, QTabBar* tabs, QMenu* popup,
                                     int size_code, std::function<void()> relayout)
    : window_(window), chart_box_(chart_box), tabs_(tabs), popup_(popup), relayout_(std::move(relayout)) {
    size_code_ = size_code;
    pane_height_ = PaneHeightFor(size_code, ScreenHeight());
    if (tabs_) {
        tabs_->hide();
        // The slot runs inside each setCurrentIndex that changes the tab. Code that must not
        // trigger a recompute and a paint blocks the bar's signals first.
        QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int) { TabChanged(); });
    }
}

// Panes still open are not deleted here; as children of the window they go with it.
TTimeStudyManager::~TTimeStudyManager() = default;

void TTimeStudyManager::SetScreenHeight(int height) { g_screen_height = height; }

// For example, Large at its default 65 on a screen 1080 high gives 65 * 1080 / 600 = 117. Medium
// at 50 on 1110 gives 92.5, which rounds to the even 92.
int TTimeStudyManager::PaneHeightFor(int size_code, int screen_height) {
    static const struct { const char* key; int def; } kSizes[] = {
        {"Tiny", 20}, {"Small", 40}, {"Medium", 50}, {"Large", 65}, {"XLarge", 75}};
    int value = 50;
    // Codes 0 to 4 index the table; any other code falls back to the Medium entry.
    if (size_code >= 0 && size_code < 5) value = ReadMainIniInteger("Time Window Size", kSizes[size_code].key,
                                                                    kSizes[size_code].def);
    else value = ReadMainIniInteger("Time Window Size", "Medium", 50);
    return static_cast<int>(std::nearbyint(static_cast<double>(value) * screen_height / 600.0));
}

// Answers nullptr once kMaxPanes are open, without a message; GetOrAddPane is the caller that
// tells the user.
TQvTimeStudyBox* TTimeStudyManager::AddPane() {
    if (PaneCount() >= kMaxPanes) return nullptr;
    // Adding to a hidden set brings the whole set back; otherwise IsShown would deny the new pane
    // while its widget is visible.
    if (all_hidden_) ShowAll();
    auto* pane = new TQvTimeStudyBox(window_);
    pane->setObjectName("timeStudyPane");
    pane->SetChartBox(chart_box_);
    pane->setProperty("tag", 99);
    if (popup_) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(pane, &QWidget::customContextMenuRequested, pane,
                         [this, pane](const QPoint& p) {
                             // Noted before the menu opens, because popup() returns at once and a
                             // command chosen later finds its pane through PopupPane.
                             popup_pane_ = pane;
                             popup_->popup(pane->mapToGlobal(p));
                         });
    }
    // A provisional place below a visible tab bar; Layout sets the final geometry.
    const int top = tabs_ && tabs_->isVisible() ? tabs_->geometry().bottom() + 1 : 0;
    pane->setGeometry(0, top, chart_box_ ? chart_box_->width() : 100, pane_height_);
    pane->lower();
    pane->show();
    panes_.push_back(pane);
    if (tabs_) {
        // Both calls can emit currentChanged, which would recompute and paint through TabChanged
        // before the new pane has an analysis. The pane is already last in panes_, so the last tab
        // is its own.
        const QSignalBlocker block(tabs_);
        tabs_->addTab(kNoDataCaption);
        tabs_->setCurrentIndex(tabs_->count() - 1);
    }
    // The other panes are only pushed behind the new one here; the next ShowAll or
    // BringSelectedToFront hides them.
    if (tabbed_)
        for (TQvTimeStudyBox* other : panes_)
            if (other != pane) other->lower();
    UpdateTabSet();
    if (relayout_) relayout_();
    return pane;
}

// Index 0 asks for a new pane, 1 and up for an existing one. Either failure shows a message box
// and returns nullptr, so callers need not report it again.
TQvTimeStudyBox* TTimeStudyManager::GetOrAddPane(int index) {
    if (index == 0) {
        TQvTimeStudyBox* pane = AddPane();
        if (!pane)
            ShowMessageBox("Unable to open a new window. Close an existing time study window and try again.");
        return pane;
    }
    TQvTimeStudyBox* pane = PaneAt(index);
    if (!pane) ShowMessageBox("Unable to open time study window.");
    return pane;
}

TQvTimeStudyBox* TTimeStudyManager::PopupPane() const { return IndexOfPane(popup_pane_) > 0 ? popup_pane_ : nullptr; }

// Takes numbers from 1 and answers nullptr outside the list. PrintCurrent relies on this when its
// cursor is -1 and it asks for pane 0.
TQvTimeStudyBox* TTimeStudyManager::PaneAt(int index) const {
    return index >= 1 && index <= PaneCount() ? panes_[index - 1] : nullptr;
}

// Compares addresses only, so a null pointer is harmless and yields -1, as does a pane not in the
// list.
int TTimeStudyManager::IndexOfPane(const TQvTimeStudyBox* pane) const {
    auto it = std::find(panes_.begin(), panes_.end(), pane);
    return it == panes_.end() ? -1 : static_cast<int>(it - panes_.begin()) + 1;
}

// The pane leaves panes_ and the tab bar before it is deleted, so the calls that follow cannot
// reach a freed widget. A pane that is not in the list is ignored and not deleted.
void TTimeStudyManager::ClosePane(TQvTimeStudyBox* pane) {
    const int index = IndexOfPane(pane);
    if (index < 0) return;
    if (pane == popup_pane_) popup_pane_ = nullptr;
    panes_.erase(panes_.begin() + (index - 1));
    if (tabs_) {
        // Removing the current tab selects another one. With the signal blocked TabChanged does
        // not run, so BringSelectedToFront is called below to show the newly selected pane.
        const QSignalBlocker block(tabs_);
        tabs_->removeTab(index - 1);
    }
    delete pane;
    UpdateTabSet();
    BringSelectedToFront();
    if (relayout_) relayout_();
}

void TTimeStudyManager::CloseAll() {
    if (all_hidden_) ShowAll();
    while (!panes_.empty()) ClosePane(panes_.back());
}

void TTimeStudyManager::SetPaneCaption(TQvTimeStudyBox* pane, const std::string& text) {
    const int index = IndexOfPane(pane);
    if (index > 0 && tabs_) tabs_->setTabText(index - 1, QString::fromStdString(text));
}

std::string TTimeStudyManager::PaneCaption(const TQvTimeStudyBox* pane) const {
    const int index = IndexOfPane(pane);
    return index > 0 && tabs_ ? tabs_->tabText(index - 1).toStdString() : std::string();
}

// The resize takes effect at once, but Layout may still make the panes lower in a small window.
void TTimeStudyManager::SetSize(int code) {
    size_code_ = code;
    pane_height_ = PaneHeightFor(code, ScreenHeight());
    for (TQvTimeStudyBox* pane : panes_) pane->resize(pane->width(), pane_height_);
    if (relayout_) relayout_();
}

// The mode is set before ShowAll, since IsShown reads it to choose the visible pane. A hidden set
// becomes visible again, here and in SetStacked.
void TTimeStudyManager::SetTabbed() {
    tabbed_ = true;
    ShowAll();
    BringSelectedToFront();
    UpdateTabSet();
    PaintShown();
}

void TTimeStudyManager::SetStacked() {
    tabbed_ = false;
    ShowAll();
    UpdateTabSet();
    PaintShown();
}

void TTimeStudyManager::HideAll() {
    for (TQvTimeStudyBox* pane : panes_) pane->hide();
    if (tabs_) tabs_->hide();
    // Set before the relayout, because Layout leaves the chart its full height while this flag is
    // on.
    all_hidden_ = true;
    if (relayout_) relayout_();
}

void TTimeStudyManager::ShowAll() {
    // Cleared first, as IsShown answers false for every pane while it is set.
    all_hidden_ = false;
    for (TQvTimeStudyBox* pane : panes_) pane->setVisible(IsShown(pane));
    UpdateTabSet();
    if (relayout_) relayout_();
}

bool TTimeStudyManager::IsShown(const TQvTimeStudyBox* pane) const {
    if (all_hidden_) return false;
    if (!tabbed_) return true;
    // A pane not in the list gives -1 - 1 = -2, which does not match even the -1 of a bar without
    // a current tab. In tabbed mode without a bar no pane is shown.
    return tabs_ && IndexOfPane(pane) - 1 == tabs_->currentIndex();
}

void TTimeStudyManager::BringSelectedToFront() {
    for (TQvTimeStudyBox* pane : panes_) {
        const bool shown = IsShown(pane);
        pane->setVisible(shown);
        if (shown) pane->raise();
    }
}

void TTimeStudyManager::UpdateTabSet() {
    if (tabs_) tabs_->setVisible(!all_hidden_ && tabbed_ && !panes_.empty());
}

// Recompute skips panes behind the selected tab, so the one coming forward may be out of date and
// is recomputed before it is painted.
void TTimeStudyManager::TabChanged() {
    BringSelectedToFront();
    Recompute();
    PaintShown();
}

void TTimeStudyManager::NameTabs() {
    if (!tabs_ || !tabbed_ || all_hidden_ || !window_ || !window_->isVisible()) return;
    const int selected = tabs_->currentIndex();
    bool moved = false;
    for (int i = 0; i < PaneCount() && i < tabs_->count(); ++i) {
        // Panes without an analysis have nothing to name them, and tabs with another caption
        // already have their name.
        if (i == selected || !panes_[static_cast<size_t>(i)]->Analysis() || tabs_->tabText(i) != kNoDataCaption)
            continue;
        tabs_->setCurrentIndex(i);   // shown, recomputed and painted: it names its tab
        moved = true;
    }
    if (moved) tabs_->setCurrentIndex(selected);
}

// On entry chart_height is the height available, on return what is left for the price pane. With
// three stacked panes of 117 and 600 available, 600 / 4 = 150 leaves them at 117 and the chart
// gets 249. With 300 available each gets 75, and so does the chart.
void TTimeStudyManager::Layout(int& chart_height, int width, int client_height) {
    if (panes_.empty() || all_hidden_) return;
    const int tab_height = tabbed_ ? kTabHeight : 0;
    if (tabbed_ && tabs_) tabs_->setGeometry(0, client_height - kTabHeight, width, kTabHeight);
    // In a small window the panes share the height with the price pane: none
    // is taller than the price pane, which would else shrink to a strip.
    const int shown = tabbed_ ? 1 : PaneCount();
    const int h = std::max(0, std::min(pane_height_, (chart_height - tab_height) / (shown + 1)));
    for (int k = 1; k <= PaneCount(); ++k) {
        // Stacked panes grow upwards, pane 1 lying at the bottom; tabbed panes all share one place
        // above the tab bar.
        const int top = tabbed_ ? client_height - h - tab_height : client_height - k * h;
        panes_[k - 1]->setGeometry(0, top, width, h);
    }
    chart_height -= tabbed_ ? h + tab_height : PaneCount() * h;
}

void TTimeStudyManager::Recompute() {
    for (TQvTimeStudyBox* pane : panes_) {
        if (!IsShown(pane)) continue;
        pane->ValidateTimeBand();
        if (TTimeStudyAnalysis* a = pane->Analysis()) {
            // A failing analysis is logged and the loop goes on, so one pane cannot stop the
            // others from being recomputed.
            try {
                a->Recompute();
            } catch (const std::exception& e) {
                Log().LogError("Exception in Indicator: " + a->Tag() + " - " + e.what());
            }
        }
    }
}

void TTimeStudyManager::PaintShown() {
    for (TQvTimeStudyBox* pane : panes_)
        if (IsShown(pane)) pane->RepaintNow();
}

void TTimeStudyManager::CrossHairOn() {
    for (TQvTimeStudyBox* pane : panes_)
        if (pane->isVisible()) pane->ResetCrosshairLine();
}

void TTimeStudyManager::CrossHairOff() {
    for (TQvTimeStudyBox* pane : panes_)
        if (pane->isVisible()) pane->HideCrosshairLine();
}

void TTimeStudyManager::CrossHairMove(int x, int y) {
    for (TQvTimeStudyBox* pane : panes_)
        if (pane->isVisible()) pane->MoveCrosshairLine(x, y);
}

void TTimeStudyManager::RepaintOverlays() {
    for (TQvTimeStudyBox* pane : panes_)
        if (pane->isVisible()) pane->RedrawCrosshairLine();
}

// Goes to hidden panes as well, unlike the cross-hair calls, which reach visible panes only.
void TTimeStudyManager::MarkerMoved(int bar) {
    for (TQvTimeStudyBox* pane : panes_)
        if (TTimeStudyAnalysis* a = pane->Analysis()) a->MarkerMoved(bar);
}

bool TTimeStudyManager::HasIndicatorPane() const {
    return std::any_of(panes_.begin(), panes_.end(),
                       [](const TQvTimeStudyBox* p) { return p->Analysis() && p->Analysis()->IsIndicator(); });
}

bool TTimeStudyManager::HasHistogramNumber(int number) const {
    return std::any_of(panes_.begin(), panes_.end(), [&](const TQvTimeStudyBox* p) {
        return p->Analysis() && p->Analysis()->HistogramNumber() == number;
    });
}

int TTimeStudyManager::PrintCount() const {
    if (all_hidden_ || panes_.empty()) return 0;
    return tabbed_ ? 1 : PaneCount();
}

// Printing walks a zero-based cursor down to -1, which PrintDone takes as the end. Three stacked
// panes go 2, 1, 0, which is top to bottom on the screen; tabbed mode prints just the selected
// pane.
void TTimeStudyManager::PrintFirst() {
    if (all_hidden_) print_cursor_ = -1;
    else if (tabbed_) print_cursor_ = tabs_ ? tabs_->currentIndex() : -1;
    else print_cursor_ = PaneCount() - 1;
}

void TTimeStudyManager::PrintNext() {
    --print_cursor_;
    if (tabbed_) print_cursor_ = -1;
}

// Elements are written in pane order, so the zero-based selectedIndex fits the tabs when they are
// read back into an empty window.
void TTimeStudyManager::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node node = parent.append_child("timeStudies");
    node.append_attribute("timeStudySize") = size_code_;
    node.append_attribute("selectedIndex") = tabs_ ? tabs_->currentIndex() : -1;
    for (const TQvTimeStudyBox* pane : panes_) {
        if (!pane->Analysis()) {
            pane->WriteUnread(node);
            continue;
        }
        pugi::xml_node element = pane->Analysis()->WriteXml(node);
        if (pane->TimeBand().shown && element) pane->WriteTimeBand(element);
    }
}

// Open panes are not closed first; those read are added behind them.
void TTimeStudyManager::RestoreXml(const pugi::xml_node& element, TChartView& view) {
    SetSize(ReadXmlInt(element, "timeStudySize", 0));
    const int selected = ReadXmlInt(element, "selectedIndex", -1);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        TQvTimeStudyBox* pane = GetOrAddPane(0);
        // No further pane can be opened, and GetOrAddPane has already told the user, so the
        // remaining elements are skipped.
        if (!pane) break;
        std::string tag = child.name();
        try {
            pane->SetAnalysis(nullptr);
            // Only the local copy of the name changes; the maker receives it as its tag, while the
            // element keeps its own name.
            if (tag == "storchRsi") tag = "qvOscillator";
            const auto maker = Makers().find(tag);
            if (maker != Makers().end()) pane->SetAnalysis(maker->second(tag, child, view, *pane));
            else Log().LogWarning("No time study is known by the name \"" + tag + "\"; its pane stays empty");
            // With its caption set here, NameTabs passes over this tab.
            if (tag == "trz" && pane->Analysis()) SetPaneCaption(pane, "TRZ");
            // No maker for it in this build: the pane stays empty and keeps the element as read.
            if (!pane->Analysis()) pane->KeepUnread(child);
            TChart* chart = chart_box_ ? chart_box_->GetChart() : nullptr;
            const pugi::xml_node band = child.first_child();
            // The band is read only when it is the first child of the study's element and the
            // chart has swings.
            if (chart && chart->HasSwings() && band.type() == pugi::node_element &&
                std::string(band.name()) == "timeBand") {
                // The numeric attribute wins, then the text as month/day/year, such as 3/15/2024,
                // and today's date stands in when neither can be read.
                auto date = [&](const char* f, const char* text) {
                    if (band.attribute(f)) return ReadXmlFloat(band, f, Today());
                    const std::string s = ReadXmlString(band, text, "");
                    int y = 0, m = 0, d = 0;
                    if (std::sscanf(s.c_str(), "%d/%d/%d", &m, &d, &y) == 3 && y > 0 && m >= 1 && m <= 12 &&
                        d >= 1 && d <= 31)
                        return static_cast<double>(civil::SerialFromYmd(y, m, d));
                    return Today();
                };
                pane->SetTimeBand(ReadXmlBool(band, "isHigh", true), date("timeF", "time"),
                                  date("prevTimeF", "prevTime"), ReadXmlInt(band, "topLeft", 0),
                                  ReadXmlInt(band, "topRight", 0), ReadXmlInt(band, "bottomLeft", 0),
                                  ReadXmlInt(band, "bottomRight", 0), ReadXmlString(band, "name", ""));
            }
        } catch (const std::exception& e) {
            Log().LogError("Unable to run indicator " + tag);
            // The failed study loses its pane and tab, and reading goes on with the next element.
            pane->SetAnalysis(nullptr);
            ClosePane(pane);
        }
    }
    // Done last, since each AddPane selects its own new tab. An index out of range leaves the
    // current selection.
    if (tabs_ && selected >= 0 && selected < tabs_->count()) tabs_->setCurrentIndex(selected);
}
