// qv_ratios_with_internal.h — the named-set ratio panel with "Use as internal
// ratios": when checked, the last six rows (the internal ratios) are drawn
// inside the swing rather than beyond it, and their value fields and the
// check box turn red to say so.
#pragma once
#include "tools/ui/ratios_with_sets_setup.h"

#include <algorithm>

class QCheckBox;

class TQVRatiosWithInternal : public TQVRatiosWithSetsSetup {
    Q_OBJECT
public:
    explicit TQVRatiosWithInternal(QWidget* parent = nullptr);

    void SetUseInternal(bool on);
    bool GetUseInternal() const;
    QCheckBox* InternalCheck() const { return internal_; }
    // The first row (0-based) of the internal ratios.
    int FirstInternalRow() const { return std::max(0, RatioCount() - 6); }

protected:
    int ButtonsTop() const override;
    void PlaceButtons() override;

private:
    void ColorInternalRows();

    QCheckBox* internal_;
};
