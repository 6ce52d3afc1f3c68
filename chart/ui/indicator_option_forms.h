// indicator_option_forms.h — the option forms of the time-study indicators,
// found by the indicator's tag ("rsi", "maosc", ...). The chart window's
// indicator items open the form of their tag over a time-study pane: the form
// is given the window and the pane before it is shown modally and builds the
// analysis in the pane itself. Cancel and Esc have the window close a pane
// made for the form, or put back what an existing pane held when the form
// opened (the form does neither); the title bar's close box ends the form
// with kIndicatorFormClosedByCloseBox, which takes away only a pane made for
// the form and leaves an existing pane with the analysis last built. The studies
// install their forms at
// start-up; a tag with no form installed logs "<form caption> is not built
// yet" and opens nothing.
#pragma once
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class TChartChildWindow;
class TQvTimeStudyBox;

// The result of a form closed through its title bar's close box.
constexpr int kIndicatorFormClosedByCloseBox = 2;

// Makes the option form of one tag, attached to the window and the pane; the
// caller shows it modally and frees it. None when it could not be made.
using TIndicatorOptionFormMaker =
    std::function<std::unique_ptr<QDialog>(QWidget* owner, TChartChildWindow& window, TQvTimeStudyBox& pane)>;

// Replaces the form of a tag (an empty maker removes it).
void InstallIndicatorOptionForm(const std::string& tag, TIndicatorOptionFormMaker maker);
// The installed form of a tag, or nullptr.
const TIndicatorOptionFormMaker* FindIndicatorOptionForm(const std::string& tag);
// Removes every installed form (tests start from none).
void ClearIndicatorOptionForms();
// The caption of a tag's form ("Moving Avg Oscillator" for "maosc"); empty
// for a tag that is no indicator.
std::string IndicatorFormCaption(const std::string& tag);

// One indicator item of the chart window's menus: the chart popup's
// "Indicators" (always a new pane) and a time-study pane's "Technical
// Indicators" (that pane).
struct TIndicatorMenuItem {
    const char* chart_item;   // object name in the chart popup
    const char* pane_item;    // object name in the time-study pane popup
    const char* caption;
    const char* tag;
    const char* hint;         // empty for none
};
const std::vector<TIndicatorMenuItem>& IndicatorMenuItems();
