// price_band_forms.h — the modal dialogs of the lines and bands drawn over
// a chart's prices: Keltner bands (TfrmTIatrbands), Bollinger bands
// (TfrmTIboll), dynamic moving-average bands (TfrmTIdma), moving-average
// lines (TfrmTImalin) and moving-average percent bands (TfrmTImapct).
//
// Each works on one chart pane and one of its analysis slots. Shown, it
// fills its controls from the pane's analysis of its kind, or else from its
// QvDesk.Ini section (lengths cut to the chart's bars). Only OK (and Remove,
// which first clears every draw box) writes the section and replaces the
// analysis; an entry out of its range at OK names the field, keeps the
// dialog open and writes nothing, so a bad value never becomes the stored
// default of later charts. Cancel changes nothing.
//
// The controls are laid out as a grid: one column per band or line, one row
// per setting. Each control is named by its QvDesk.Ini key.
#pragma once
#include "studies/price_analysis_slots.h"

#include "core/ui/number_field.h"

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class TChartView;
class TIniFile;
class TQvChartBox;

// A numeric entry field of the band dialogs: the one number field with its
// designed range and decimals, a picture and the chart's length limit.
class TBandEntryField : public TNumberField {
public:
    TBandEntryField(double minimum, double maximum, int decimals, QWidget* parent);
    // The number typed; 0 for a text that is none (OK refuses it first).
    double Value() const { return Number(); }
    void SetValue(double value) { SetNumber(value); }
    bool Valid() const { return IsNumber(); }
    double Minimum() const { return Rule().minimum; }
    double Maximum() const { return Rule().maximum; }
    // The chart's bars cut the upper range (and the value) to `maximum`.
    void Limit(double maximum);
    // "##.##%" for percent fields, "##.##" for points.
    void SetPicture(const QString& picture);
    QString Picture() const { return picture_; }
    void SetSuffixLabel(QLabel* label) { suffix_ = label; }

private:
    QString picture_;
    QLabel* suffix_ = nullptr;
};

// One setting of every band: its key in QvDesk.Ini (before the band's
// suffix), its caption and how it is entered.
struct TBandFieldInfo {
    enum TKind { kCheck, kInt, kFloat, kList };
    const char* key;
    const char* caption;   // a check box's own text; "%d" takes the band's number
    TKind kind;
    double minimum = 0, maximum = 0;
    int decimals = 0;
    bool limited = false;                // cut to the chart's bar count minus 1 when loaded
    std::vector<double> defaults;        // one per band (the last repeats)
    std::vector<const char*> items = {}; // the list's entries
};

class TPriceBandForm : public QDialog {
    Q_OBJECT
public:
    // `first_unnumbered`: the first band's keys carry no number.
    TPriceBandForm(const char* caption, int help_context, const char* section, TPriceSlot slot, int bands,
                   std::vector<TBandFieldInfo> fields, TQvChartBox& pane, QWidget* owner,
                   bool first_unnumbered = false);

    int HelpContext() const { return help_context_; }
    const std::string& Section() const { return section_; }

    // Reads the section into the controls (defaults where it holds nothing),
    // the limited lengths cut to the chart's bars.
    void LoadSettings();
    // Fills the controls from the pane's analysis of the dialog's kind.
    virtual void ShowAnalysisSettings(const TQvAnalysis& analysis) = 0;
    void SaveSettings();
    // The analysis made from the controls replaces the pane's.
    void ApplySettings();
    // OK: the fields checked, the section written, the analysis replaced.
    void OkClick();
    // Clears every draw box, then does what OK does; a field's text it
    // refuses is not needed then, and goes back to what the dialog showed.
    void RemoveClick();
    // Checks or clears every draw box.
    void SetAllChecks(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    // Whether the analysis is of the dialog's kind.
    virtual bool IsOwnKind(const TQvAnalysis& analysis) const = 0;
    virtual std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const = 0;
    // The key's suffix for a band (0-based).
    std::string Suffix(int band) const {
        return band == 0 && first_unnumbered_ ? std::string() : std::to_string(band + 1);
    }
    // The control of a setting for a band.
    QCheckBox* Check(const char* key, int band) const;
    TBandEntryField* Field(const char* key, int band) const;
    QComboBox* List(const char* key, int band) const;
    bool Checked(const char* key, int band) const;
    double Number(const char* key, int band) const;
    int Index(const char* key, int band) const;
    void SetChecked(const char* key, int band, bool on);
    void SetNumber(const char* key, int band, double value);
    void SetIndex(const char* key, int band, int index);
    // The text of the band's check boxes in its colour.
    void ColorBandChecks(int band, int32_t bgr);
    QGridLayout* Grid() const { return grid_; }
    int Bands() const { return bands_; }
    // Adds a button to the button row.
    QPushButton* AddButton(const char* text, const char* name);
    // Called after a list changed or was filled (the percent bands' picture).
    std::function<void(const char* key, int band)> on_list_changed_;

private:
    QWidget* ControlOf(const char* key, int band) const;
    void BuildControls();
    TIniFile Ini() const;

    int help_context_;
    bool first_unnumbered_;
    std::string section_;
    TPriceSlot slot_;
    int bands_;
    std::vector<TBandFieldInfo> fields_;
    TQvChartBox& pane_;
    QGridLayout* grid_ = nullptr;
    bool shown_ = false;
    // controls_[field][band]
    std::vector<std::vector<QWidget*>> controls_;
    // Every entry field with the text it showed when the dialog was filled.
    std::vector<std::pair<TBandEntryField*, QString>> filled_;
};

// ---- the five dialogs ----

class TfrmTIatrbands : public TPriceBandForm {
    Q_OBJECT
public:
    TfrmTIatrbands(TQvChartBox& pane, QWidget* owner);
    void ShowAnalysisSettings(const TQvAnalysis& analysis) override;

protected:
    bool IsOwnKind(const TQvAnalysis& analysis) const override;
    std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const override;
};

class TfrmTIboll : public TPriceBandForm {
    Q_OBJECT
public:
    TfrmTIboll(TQvChartBox& pane, QWidget* owner);
    void ShowAnalysisSettings(const TQvAnalysis& analysis) override;

protected:
    bool IsOwnKind(const TQvAnalysis& analysis) const override;
    std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const override;
};

class TfrmTIdma : public TPriceBandForm {
    Q_OBJECT
public:
    TfrmTIdma(TQvChartBox& pane, QWidget* owner);
    void ShowAnalysisSettings(const TQvAnalysis& analysis) override;

protected:
    bool IsOwnKind(const TQvAnalysis& analysis) const override;
    std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const override;
};

class TfrmTImalin : public TPriceBandForm {
    Q_OBJECT
public:
    TfrmTImalin(TQvChartBox& pane, QWidget* owner);
    void ShowAnalysisSettings(const TQvAnalysis& analysis) override;

protected:
    bool IsOwnKind(const TQvAnalysis& analysis) const override;
    std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const override;
};

class TfrmTImapct : public TPriceBandForm {
    Q_OBJECT
public:
    TfrmTImapct(TQvChartBox& pane, QWidget* owner);
    void ShowAnalysisSettings(const TQvAnalysis& analysis) override;

protected:
    bool IsOwnKind(const TQvAnalysis& analysis) const override;
    std::unique_ptr<TQvAnalysis> MakeAnalysis(TChartView* view) const override;
};

// Installs the five dialogs as the Indicators menu's overlay dialogs and
// the menu's check marks.
void InstallPriceBandForms();
