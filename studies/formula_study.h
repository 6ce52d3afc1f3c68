// formula_study.h — the formula study ("FRM"): marks every bar of a chart
// where a formula chosen from the user's alert formulas is true. The user
// picks the formula in the "My Alerts" dialog, which the windows install as
// the study's formula chooser; the study compiles it into a table of its own
// bound to the chart, which then scans the bars after the formula's
// look-back.
#pragma once
#include "studies/study.h"

#include <functional>
#include <string>

class TFormulaStudy : public TStudy {
public:
    TFormulaStudy();

    // Never a one-bar result.
    std::unique_ptr<TStudyResult> Evaluate(const TChart& chart, int32_t bar, int32_t reserved1 = 0,
                                           int32_t reserved2 = 0) override;
    // The chooser with the current clause text; on OK keeps its clause and
    // formula texts. False when cancelled or when no chooser is installed.
    bool EditOptionsIfAny(QWidget* owner) override;
    // Clears the hits and marks the bars where the formula is not 0 (the bar
    // arguments are not used); returns their count. An empty formula gives 0
    // and leaves the hits as they were; one that does not compile, none.
    int Scan(const TChart& chart, int32_t first, int32_t last, THits& hits) override;

    std::string ClauseText;
    std::string FormulaText;
};

// Shows the formula chooser modally, starting from `clause_text`; on OK
// sets both texts and returns true.
using TFormulaChooser =
    std::function<bool(QWidget* owner, std::string& clause_text, std::string& formula_text)>;
// Installs the chooser and returns the previous one.
TFormulaChooser SetFormulaChooser(TFormulaChooser chooser);
