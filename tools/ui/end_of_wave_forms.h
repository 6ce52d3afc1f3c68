// end_of_wave_forms.h — the end-of-wave ratio dialogs: one per wave button of
// the Fib price window (W2 to W5, WC and WG), each holding the ratio lists
// its wave's targets are projected from. Every list is shown on one panel of
// identical layout: eleven ratio check boxes, five check boxes with a ratio
// field of the user's own, "Defaults" and (except for Gartley) "Long List".
// OK stores every list with its 16 rows; Cancel stores nothing.
#pragma once
#include "core/ratio_list.h"
#include "tools/ui/tool_option_form.h"

#include <memory>
#include <vector>

class QDoubleSpinBox;
class QTabWidget;

// One list's panel: check boxes tagged 1..16 and fields tagged 12..16.
class TEndOfWavePanel : public QWidget {
    Q_OBJECT
public:
    TEndOfWavePanel(std::vector<double> defaults, std::vector<double> long_list, bool fixed_last, QWidget* parent);

    void Show(const TRatioList& list);
    void Store(TRatioList& list) const;
    QCheckBox* Check(int tag) const { return checks_[static_cast<size_t>(tag - 1)]; }
    QDoubleSpinBox* Field(int tag) const { return fields_[static_cast<size_t>(tag - 12)]; }

private:
    std::vector<QCheckBox*> checks_;
    std::vector<QDoubleSpinBox*> fields_;
    bool fixed_last_;  // row 16 always holds 0.236
};

struct TEndOfWaveList;

class TEndOfWaveForm : public TToolOptionForm {
    Q_OBJECT
public:
    // `wave` 2..5, 6 (C) or 7 (Gartley).
    TEndOfWaveForm(int wave, QWidget* parent);
    ~TEndOfWaveForm() override;

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TEndOfWavePanel* Panel(int i) const { return panels_[static_cast<size_t>(i)]; }
    QTabWidget* Pages() const { return pages_; }

protected:
    void SaveControls() override;

private:
    const std::vector<TEndOfWaveList>& lists_;
    std::vector<TRatioList> ratio_lists_;
    std::vector<TEndOfWavePanel*> panels_;
    QTabWidget* pages_;
};

class TfrmEOW2 : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOW2(QWidget* parent = nullptr) : TEndOfWaveForm(2, parent) {}
};
class TfrmEOW3 : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOW3(QWidget* parent = nullptr) : TEndOfWaveForm(3, parent) {}
};
class TfrmEOW4 : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOW4(QWidget* parent = nullptr) : TEndOfWaveForm(4, parent) {}
};
class TfrmEOW5 : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOW5(QWidget* parent = nullptr) : TEndOfWaveForm(5, parent) {}
};
class TfrmEOWc : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOWc(QWidget* parent = nullptr) : TEndOfWaveForm(6, parent) {}
};
class TfrmEOWGartley : public TEndOfWaveForm {
    Q_OBJECT
public:
    explicit TfrmEOWGartley(QWidget* parent = nullptr) : TEndOfWaveForm(7, parent) {}
};

// The dialog of a wave button, made, shown modally over `owner` centred on
// it, and freed; true for OK.
bool RunEndOfWaveForm(int wave, QWidget* owner);
