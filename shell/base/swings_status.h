// swings_status.h — what the main window's status panels read of the active
// pane's swings: the names of the primary and reference sets, whether they
// hold unsaved edits, and the swing ratios at a bar. The pane's swings
// manager offers it (TChartBoxSwings::Status); a pane without one has none
// and the swing panels stay empty.
#pragma once
#include <string>

class ISwingsStatus {
public:
    virtual ~ISwingsStatus() = default;
    virtual bool HasPrimarySwings() const = 0;
    virtual bool HasReferenceSwings() const = 0;
    // The swing file's name, "unsaved" for a manual set not stored yet, or
    // the automatic degree's name (ST, IT, LT, MT).
    virtual std::string GetPrimaryName() const = 0;
    virtual std::string GetReferenceName() const = 0;
    virtual bool IsPrimaryModified() const = 0;
    virtual bool IsReferenceModified() const = 0;
    // For the primary swing ending at the first primary pivot after `bar`:
    // r its length over the previous swing's, a over the swing two back;
    // both 0 when the pivots are missing.
    virtual void GetSwingRatiosAtBar(int bar, double& a, double& r) const = 0;
};
