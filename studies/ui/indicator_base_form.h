// indicator_base_form.h — the base of the option panels of the indicators
// shown in a chart window's time-study panes. A panel lives for one modal
// showing: it is attached to the window and the pane, rebuilds the pane's
// analysis when it is shown and after every change of a control (so the
// user sees the effect at once), and on OK writes its settings as the
// defaults of the next indicator of its kind. Cancel and Esc end it with
// QDialog::Rejected, upon which the chart window closes a pane made for the
// panel, or puts back what an existing pane held when the panel opened; the
// title bar's close box ends it with kIndicatorFormClosedByCloseBox, which
// keeps an existing pane as last built.
//
// A panel fills in the four operations (read its choices and redraw,
// validate, save, attach) and registers its numeric entry fields with the
// entry-field controller, which refuses a rebuild while one of them holds a
// text outside its range.
#pragma once
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractSpinBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class TChartChildWindow;
class TChartView;
class TQvTimeStudyBox;
class TTimeStudyAnalysis;

// The numeric entry fields of a panel, each with the name it is reported by.
class TEntryFieldController {
public:
    void SetReportLabel(QLabel* label) { report_ = label; }
    void Add(QAbstractSpinBox* field, const QString& name);
    // The first field whose text is not a value of its range is named in the
    // report and takes the focus; false then. True clears the report.
    bool ValidateAll();
    // A field is being reported.
    bool Reporting() const { return reporting_; }

private:
    std::vector<QAbstractSpinBox*> fields_;
    std::vector<QString> names_;
    QLabel* report_ = nullptr;
    bool reporting_ = false;
};

class TTimeWindowIndicatorBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TTimeWindowIndicatorBaseForm(QWidget* parent = nullptr);
    ~TTimeWindowIndicatorBaseForm() override;

    // ---- the panel's operations, in slot order ----
    // Reads the controls and rebuilds the pane's analysis.
    virtual void ReadChoicesAndRedraw() = 0;
    // True in the base; a panel refuses settings the chart cannot hold.
    virtual bool ValidateSettings() { return true; }
    // Writes the panel's settings to its section of QvDesk.Ini.
    virtual void SaveSettings() = 0;
    // Keeps the window (none for a pane outside a chart window), the pane and
    // the chart's number of real bars; before the panel is shown.
    virtual void AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box);

    TChartChildWindow* Window() const { return window_; }
    TQvTimeStudyBox* Box() const { return box_; }
    int BarCount() const { return bar_count_; }
    int HelpContext() const { return help_context_; }
    void SetHelpContext(int context) { help_context_ = context; }
    TEntryFieldController& EntryFields() { return fields_; }
    // Showing builds the indicator from the controls once the window is up.
    void setVisible(bool visible) override;

protected:
    // The panel's controls above the report line and the button row.
    void SetControls(QLayout* controls);
    // OK's refusal of a control: names what is wrong in the report line and
    // in the program's message box, and focuses it.
    void ReportField(QWidget* control, const QString& text);
    // OK's check beyond the entry fields; ValidateSettings in the base.
    virtual bool ValidateForOk() { return ValidateSettings(); }

    // Steps 1 to 3 of every rebuild: not while filling, every entry field in
    // range, the panel's own validation.
    bool MayRebuild();
    // Steps 4 to 6: the pane's analysis freed, the new one made for the
    // chart pane's view and stored, the pane repainted.
    using TAnalysisMaker = std::function<std::unique_ptr<TTimeStudyAnalysis>(TChartView&, TQvTimeStudyBox&)>;
    void ReplaceAnalysis(const TAnalysisMaker& make);
    // Frees whatever analysis the pane holds.
    void ClearAnalysis();
    // True when lengths summing to `sum` fit in the chart (at most the bar
    // count minus 1); else "Settings exceeds number of bars." and false.
    bool FitsInBars(int sum) const;

    // Set while the panel fills its controls: no rebuild meanwhile.
    class TFilling {
    public:
        explicit TFilling(TTimeWindowIndicatorBaseForm& form) : form_(form), was_(form.busy_) { form.busy_ = true; }
        ~TFilling() { form_.busy_ = was_; }
        TFilling(const TFilling&) = delete;
        TFilling& operator=(const TFilling&) = delete;

    private:
        TTimeWindowIndicatorBaseForm& form_;
        bool was_;
    };
    bool Busy() const { return busy_; }

    void closeEvent(QCloseEvent* event) override;

private:
    void OkClick();

    TChartChildWindow* window_ = nullptr;
    TQvTimeStudyBox* box_ = nullptr;
    int bar_count_ = 0;
    int help_context_ = 0;
    bool busy_ = false;
    TEntryFieldController fields_;
    QLabel* report_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};
