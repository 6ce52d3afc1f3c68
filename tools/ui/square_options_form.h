// square_options_form.h — "Squaring Price and Time" [PTSquareOptions]: how
// the square's box is found, its switches and colour, and the horizontal,
// vertical and angle ratio panels, saved and loaded together as one named
// set of three files (.pth, .ptv, .pta).
#pragma once
#include "core/ratio_list.h"
#include "tools/ui/tool_option_form.h"

#include <array>

class QLabel;
class TColorCombo;

class TfrmPTSqOptions : public TToolOptionForm {
    Q_OBJECT
public:
    explicit TfrmPTSqOptions(QWidget* parent = nullptr);

    TQVRatiosSetup* Panel(int i) const { return panels_[static_cast<size_t>(i)]; }
    QLabel* SetNameText() const { return name_; }
    // The three set files of a chosen name, and back.
    void SaveSetTo(const std::string& path);
    void LoadSetFrom(const std::string& path);

protected:
    void SaveControls() override;

private:
    void UpdateEnabling();
    void SaveSetClick();
    void LoadSetClick();

    TRatioList list_;
    QRadioButton *user_defined_, *draw_, *per_bar_;
    QSpinBox *price_, *time_, *per_tick_;
    QGroupBox *units_, *direction_;
    QRadioButton *tics_, *whole_, *up_, *down_;
    QCheckBox *reflect_, *repeat_, *snap_, *border_, *labels_;
    TColorCombo* box_color_;
    std::array<TQVRatiosSetup*, 3> panels_{};
    QLabel* name_;
};
