// study_services.h — the trade-setup studies and the price-overlay indicator
// dialogs that the main window's Setups and Indicators menus open. The
// studies subsystem installs them at start-up; until then a study item
// leaves the pane without a study and an overlay item logs that its dialog
// is not built yet.
#pragma once
#include "shell/base/pending_forms.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QWidget;
class TQVIniFile;
class TQvChartBox;

// One study on a pane: its options and its run over the pane's chart.
class IStudy {
public:
    virtual ~IStudy() = default;
    virtual bool HasOptionForm() const = 0;
    virtual bool IsFormulaStudy() const { return false; }
    // The study's option dialog (the formula study: its "My Alerts" choice),
    // modal; true when the user confirmed it.
    virtual bool EditOptionsIfAny(QWidget* owner) = 0;
    // Computes over the pane's chart and puts the hits on the pane.
    virtual void Recompute(TQvChartBox& pane) = 0;
};

struct TStudyServices {
    // The study of a tag, given the option store for the studies that take
    // one (none for the others); none for a tag without a study.
    std::function<std::unique_ptr<IStudy>(int tag, TQVIniFile* store)> make_study;
    // Removes the study's hits from the pane ("Erase current item").
    std::function<void(TQvChartBox& pane)> erase_hits;
    // Whether the pane's price-overlay analysis 0..4 exists and has a visible line.
    std::function<bool(TQvChartBox& pane, int which)> overlay_has_visible_lines;
    // Takes the pane's price-overlay analysis 0..4 off it (none there: nothing).
    std::function<void(TQvChartBox& pane, int which)> remove_overlay;
    // Whether the pane holds any analysis drawn over its prices (lines, bands, stops).
    std::function<bool(TQvChartBox& pane)> pane_has_price_analyses;
    // The five price-overlay option dialogs, for the active chart's pane.
    std::array<TPaneDialogMaker, 5> overlay_dialogs{
        TPaneDialogMaker{"Keltner  Average True Range Bands"}, TPaneDialogMaker{"Moving Average Lines"},
        TPaneDialogMaker{"Dynamic Moving Average Bands"}, TPaneDialogMaker{"Moving Average Bands"},
        TPaneDialogMaker{"Standard Deviation (Bollinger) Bands"}};
};
TStudyServices& StudyServices();

// The study each chart pane holds, with its name (shown in the status
// panel); the pane's study goes with the pane.
void SetPaneStudy(QObject& pane, std::unique_ptr<IStudy> study, const std::string& name);
IStudy* PaneStudy(const QObject& pane);
std::string PaneStudyName(const QObject& pane);
void ClearPaneStudy(const QObject& pane);
