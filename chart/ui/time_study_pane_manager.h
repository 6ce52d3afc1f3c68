// time_study_pane_manager.h — the up to nine time-study panes of one chart
// window: made and freed here, shown stacked or as tabs of one area, sized by
// a size code, laid out at the bottom of the window, told of recomputation,
// painting, the cross-hair and the marker, and saved to and rebuilt from the
// window's "timeStudies" element. The panes are children of the window.
#pragma once
#include "chart/ui/time_study_pane.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QTabBar;
class QWidget;
class TChartView;
class TQvChartBox;

// Makes the analysis saved under `tag` for a pane from its element; nullptr
// when the element cannot be used. One maker may serve several tags.
using TTimeStudyAnalysisMaker = std::function<std::unique_ptr<TTimeStudyAnalysis>(
    const std::string& tag, const pugi::xml_node& element, TChartView& view, TQvTimeStudyBox& pane)>;
// Several owners install makers (the indicators, the report histograms, the
// time rhythm-zone report), each for its own tags. A tag that has a maker
// keeps it: a second registration is refused with a log line and answers false.
bool RegisterTimeStudyAnalysisMaker(const std::string& tag, TTimeStudyAnalysisMaker maker);
bool HasTimeStudyAnalysisMaker(const std::string& tag);
// Forgets the maker of one tag, or of every tag (tests start clean).
void UnregisterTimeStudyAnalysisMaker(const std::string& tag);
void ClearTimeStudyAnalysisMakers();

class TTimeStudyManager {
public:
    static constexpr int kMaxPanes = 9;
    // Fixed height of the tab set.
    static constexpr int kTabHeight = 20;

    // `relayout` lays the window out again.
    TTimeStudyManager(QWidget* window, TQvChartBox* chart_box, QTabBar* tabs, QMenu* popup, int size_code,
                      std::function<void()> relayout);
    ~TTimeStudyManager();

    // Pane height of a size code on a screen of that height: the QV.INI
    // [Time Window Size] value scaled by screen height / 600, halves to even.
    static int PaneHeightFor(int size_code, int screen_height);
    // The screen height the panes are sized for (tests set their own).
    static void SetScreenHeight(int height);

    TQvTimeStudyBox* AddPane();
    TQvTimeStudyBox* GetOrAddPane(int index);
    TQvTimeStudyBox* PaneAt(int index) const;
    int IndexOfPane(const TQvTimeStudyBox* pane) const;
    void ClosePane(TQvTimeStudyBox* pane);
    void CloseAll();
    void SetPaneCaption(TQvTimeStudyBox* pane, const std::string& text);
    // The caption of the pane's tab; empty for a pane not in the list.
    std::string PaneCaption(const TQvTimeStudyBox* pane) const;
    void SetSize(int code);
    void SetTabbed();
    void SetStacked();
    void HideAll();
    void ShowAll();
    void TabChanged();
    // An analysis names its tab as it paints, and a pane behind the selected
    // tab has not painted (a workspace just read): each such pane is brought
    // forward once, then the selected one again. Only in a shown window.
    void NameTabs();
    void Layout(int& chart_height, int width, int client_height);
    void Recompute();
    void PaintShown();
    void CrossHairOn();
    void CrossHairOff();
    void CrossHairMove(int x, int y);
    void RepaintOverlays();
    void MarkerMoved(int bar);

    bool HasPanes() const { return !panes_.empty(); }
    bool HasIndicatorPane() const;
    bool HasHistogramNumber(int number) const;
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    bool IsTabbed() const { return tabbed_; }
    bool AllHidden() const { return all_hidden_; }
    int SizeCode() const { return size_code_; }
    int PaneHeight() const { return pane_height_; }
    bool IsShown(const TQvTimeStudyBox* pane) const;
    // The pane the shared popup was last opened on; none once it closed.
    TQvTimeStudyBox* PopupPane() const;

    int PrintCount() const;
    void PrintFirst();
    void PrintNext();
    TQvTimeStudyBox* PrintCurrent() const { return PaneAt(print_cursor_ + 1); }
    bool PrintDone() const { return print_cursor_ == -1; }

    // A pane whose element no maker could read writes that element back in its place.
    void WriteXml(pugi::xml_node parent) const;
    void RestoreXml(const pugi::xml_node& element, TChartView& view);

private:
    void UpdateTabSet();
    void BringSelectedToFront();

    QWidget* window_;
    TQvChartBox* chart_box_;
    QTabBar* tabs_;
    QMenu* popup_;
    TQvTimeStudyBox* popup_pane_ = nullptr;
    std::function<void()> relayout_;
    std::vector<TQvTimeStudyBox*> panes_;
    bool tabbed_ = true;
    int size_code_ = 3;
    int pane_height_ = 65;
    bool all_hidden_ = false;
    int print_cursor_ = -1;
};
