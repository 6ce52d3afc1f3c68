// tool_options.h — option records of single drawing tools, each in its own
// section of QvDesk.Ini: date-file lines, Andrews pitchfork, Babson lines,
// bar labels, parallel lines, regression channels, trend lines and the cycle
// accordion. A record loads its section when it is made (missing keys give
// the defaults below) and Save writes it back. The Andrews and Babson records
// are ratio sets too; their rows are written by the dialogs' ratio panels,
// never by Save.
//
// Yes/No switches are stored as the texts "Yes" and "No" and are on only for
// exactly "Yes"; the other Booleans are ini Booleans ("1"/"0").
#pragma once
#include "core/int_range.h"
#include "core/ratio_list.h"

#include <cstdint>
#include <string>

// The counts the dialogs allow; what a record reads is held to them, so a
// count that sizes a tool's loop never comes from the file unchecked.
inline constexpr TIntRange kAndrewsLineCounts{0, 9};
inline constexpr TIntRange kBabsonLineCounts{0, 99};
inline constexpr TIntRange kCycleAccordionLineCounts{1, 999};

// [DateFileOptions]
class TDateFileOptions {
public:
    TDateFileOptions();
    void Save() const;

    bool ShowLabels = false;
    int32_t LineColor = 16711935;  // fuchsia
    bool LongLines = true;
    std::string DataFileName;  // "Datafilename"
};

// [AndrewsOptions]: 10 ratio rows and CurrentSet, then the pitchfork's switches.
class TAndrewsOptions : public TRatioList {
public:
    TAndrewsOptions();
    void Save() const;

    bool AutoSchiff = false;     // Yes/No
    int32_t LowerLineCount = 0;  // "LowerLineCnt", held to kAndrewsLineCounts
    int32_t UpperLineCount = 0;  // "UpperLineCnt", held to kAndrewsLineCounts
    // Extend and LineColor are the ratio list's own fields.
};

// [BabsonOptions]: 10 ratio rows and CurrentSet, then the Babson switches.
class TBabsonOptions : public TRatioList {
public:
    TBabsonOptions();
    void Save() const;

    bool FibDivisions = false;      // Yes/No
    // "DivisionLineCnt" (no control shows it: held as the other two),
    // "LowerLineCnt", "UpperLineCnt": held to kBabsonLineCounts.
    int32_t DivisionLineCount = 0;
    int32_t LowerLineCount = 0;
    int32_t UpperLineCount = 0;
};

// [BarLabelOptions]: what a bar label shows; all Yes/No, default No.
class TBarLabelOptions {
public:
    TBarLabelOptions();
    void Save() const;

    bool Date = false;
    bool Price = false;
    bool PriceChange = false;
    bool PercentChange = false;
    bool DeltaTD = false;
    bool DeltaCD = false;
    bool ShowClose = false;
    bool ROC = false;
    bool SwingRatios = false;
};

// [ParallelOptions]
class TParallelOptions {
public:
    TParallelOptions();
    void Save() const;

    int32_t LineColor = 16711680;  // blue
};

// [RegressionOptions]
class TRegressionOptions {
public:
    // Loads the section; an UpperSDs or LowerSDs that is not a number reads
    // as its default, like any garbled setting.
    TRegressionOptions();
    // An independent copy that leaves the file alone (a channel keeps one).
    static TRegressionOptions CreateCopy(const TRegressionOptions& other) { return other; }
    void Save() const;

    bool ShowTrendLine = true;
    bool ShowSDBands = true;
    uint8_t PriceType = 1;  // a price selector, kept in 8 bits
    bool AutoUpdate = false;
    float UpperSDs = 1.0f;
    float LowerSDs = 1.0f;
    int32_t LineColor = 8421376;  // teal
};

// [TrendOptions]
class TTrendOptions {
public:
    TTrendOptions();
    void Save() const;

    std::string Extension = "None";  // "None", "Right", "Both" or "Arrow"
    int32_t LineColor = 255;         // red
};

// [CycleAccordion]
class TCycleAccordionOptions {
public:
    TCycleAccordionOptions();
    void Save() const;

    int32_t LineCount = 4;  // held to kCycleAccordionLineCounts
    bool ToEndOfScreen = false;
    bool ShowLabels = false;
    int32_t LineColor = 16711680;  // blue; key "Linecolor"
    bool LongLines = true;
};
