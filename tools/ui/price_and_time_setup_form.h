// price_and_time_setup_form.h — "Price and Time": the set dialog of the
// combined time-and-price tools. Mode 0 serves the two-pivot retracement
// tools, mode 1 the three-pivot alternate tools; each mode has its own price,
// time and combined sections and set extensions. The "Price" and "Time" tabs
// edit the two sections; "Save Set" and "Load Set" keep both panels as one
// combined set file that names a price set and a time set beside it.
#pragma once
#include "core/ratio_list.h"
#include "tools/ui/tool_option_form.h"

class QLabel;
class QTabWidget;

struct TPriceAndTimeMode {
    const char* price_section;
    const char* time_section;
    const char* combined_section;
    const char* price_extension;
    const char* time_extension;
    const char* combined_extension;
};
const TPriceAndTimeMode& PriceAndTimeMode(int mode);  // 0 or 1; anything else is 1

class TPriceAndTimeSetupForm : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TPriceAndTimeSetupForm(QWidget* parent = nullptr);

    // Loads the mode's sections and shows the dialog modally; its result.
    int Execute(int mode);
    // Loads the mode's sections into the controls without showing them.
    void LoadMode(int mode);
    int Mode() const { return mode_; }

    TQVRatiosWithSetsSetup* PricePanel() const { return price_panel_; }
    TQVRatiosWithSetsSetup* TimePanel() const { return time_panel_; }
    QLabel* SetNameText() const { return name_; }
    QTabWidget* Tabs() const { return tabs_; }
    void SaveSetTo(const std::string& path);
    void LoadSetFrom(const std::string& path);

protected:
    void SaveControls() override;

private:
    void SaveSetClick();
    void LoadSetClick();
    std::string SetFilter() const;

    int mode_ = 0;
    TRatioList price_list_;
    TRatioList time_list_;
    std::string price_set_, time_set_;  // loaded through a combined set in this dialog
    QTabWidget* tabs_;
    TQVRatiosWithSetsSetup* price_panel_;
    QRadioButton *range_, *percent_, *hilo_, *closes_;
    QCheckBox *price_labels_, *show_all_, *reference_;
    TQVRatiosWithSetsSetup* time_panel_;
    QCheckBox *time_labels_, *long_lines_;
    TWin95ColorButton* color_;
    QLabel* name_;
};
