// status_panel.h — the panels at the bottom of the main window (panStatus):
// the bar under the mouse or the keyboard marker with its date, prices,
// change, range and distance from the last bar, and the primary and
// reference swing panels, which also carry the swing ratios at the marker,
// the current line tool's prompts, the cross-hair price and the study name.
// The labels carry the object names the main window's commands know them by.
#pragma once
#include <QWidget>

#include <string>

class IChartPaneView;
class ILineToolPrompts;
class QLabel;

// What the panels read of the main window and its active chart pane.
class IStatusSource {
public:
    virtual ~IStatusSource() = default;
    // The active chart pane; none without one.
    virtual IChartPaneView* ActivePane() const = 0;
    // The tool in the current line-tool slot; none when no tool holds it.
    virtual const ILineToolPrompts* CurrentLineTool() const = 0;
    virtual bool CrossHairOn() const = 0;
    // The price at the mouse's height, in the chart's price format, as the
    // pane wrote it while the cross-hair is on.
    virtual std::string CrossHairPriceText() const = 0;
    // The active chart window moves its cross-hair to the bar in every pane.
    virtual void MarkActiveChartBar(int bar) = 0;
};

class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    // Object names of the labels, left to right.
    static constexpr const char* kLabelNames[] = {
        "TrainingModeLabel", "VisiblebarCountLabel", "panDate",     "panOpen",         "panHigh",        "panLow",
        "panClose",          "panChange",            "panRange",    "panBarNumber",    "panSwingFileName",
        "panRefFileName",
    };
    static inline const QColor kPromptColor{0, 0, 255};       // prompts and the cross-hair price
    static inline const QColor kUnsavedColor{255, 0, 0};      // swings with unsaved edits
    static inline const QColor kStudyColor{128, 0, 128};      // the study's name

    explicit TStatusPanel(IStatusSource& source, QWidget* parent = nullptr);

    // Every panel for the bar (a bar after the last real bar keeps only its date).
    void ShowBarInfo(int bar);
    // The two swing panels: names, unsaved edits in red, the ratios at the
    // marker; both empty while no chart pane is active.
    void UpdateSwingFilePanels();
    // The pane's study name in purple in the reference panel, while it has hits.
    void ShowStudyName();
    // The two swing panels and the study name, as they read with no tool,
    // prompt or cross-hair price over them.
    void ShowSwingPanels();

    QLabel* Label(const char* name) const;
    // The colour a label's text is drawn in.
    static QColor TextColor(const QLabel* label);

private:
    void SetText(QLabel* label, const std::string& text, const QColor& color);

    IStatusSource& source_;
    QLabel* visible_bars_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* open_ = nullptr;
    QLabel* high_ = nullptr;
    QLabel* low_ = nullptr;
    QLabel* close_ = nullptr;
    QLabel* change_ = nullptr;
    QLabel* range_ = nullptr;
    QLabel* bar_number_ = nullptr;
    QLabel* primary_ = nullptr;
    QLabel* reference_ = nullptr;
};
