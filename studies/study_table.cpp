// study_table.cpp — see study_table.h. One row per tag; a row whose study is
// not built yet has no maker and makes nothing.
#include "studies/study_table.h"

#include "studies/candle_studies.h"
#include "studies/day_studies.h"
#include "studies/expansion_studies.h"
#include "studies/formula_study.h"
#include "studies/range_studies.h"
#include "studies/reversal_bar_studies.h"
#include "studies/trend_filtered_studies.h"

namespace study_table {

// The kind is a template argument because a table row holds a plain function pointer, which can
// carry no value of its own. Each kind used in the table becomes a separate function with the
// TStudyMaker signature: Candle<4>, in the row of tag 20, makes a TCandleStudy of kind 4. The
// store parameter is there to fit that signature and is not used.
template <uint8_t Kind>
std::unique_ptr<TStudy> Candle(TQVIniFile*) {
    return std::make_unique<TCandleStudy>(Kind);
}

}  // namespace study_table

namespace {

// clang-format off
const TStudyTableRow kStudyRows[] = {
    {1, "HVR/IBNR", "Historical Volatility Ratio w/ IBNR", &MakeStudyWithStore<THVRIBNRStudy>},   // THVRIBNRStudy
    {2, "IB/NR", "Inside Bar and Narrow Range", &MakeStudyWithStore<TIBNRStudy>},   // TIBNRStudy
    {3, "NR", "Narrow Range", &MakeStudyWithStore<TNRStudy>},   // TNRStudy
    {4, "HVR/WR", "Historical Volatility Ratio w/ WR", &MakeStudyWithStore<THVRWRStudy>},   // THVRWRStudy
    {5, "WRR", "Wide Range Reversal", &MakeStudyWithStore<TWRRStudy>},   // TWRRStudy
    {6, "", "", nullptr},                                              // "HLR": the tag makes nothing
    {7, "GI", "Reviride'd Idizav [tm]", &MakeStudyWithStore<TGIStudy>},   // TGIStudy
    {8, "LIZ", "Zeravir [tm]", &MakeStudyWithStore<TLIZStudy>},   // TLIZStudy
    {9, "SOUP", "Divoru Dudo Zezu Red [tm]", &MakeStudyWithStore<TSOUPStudy>},   // TSOUPStudy
    {10, "180s", " [tm] - Trend Snap Back Reversal", Make180sStudy},         // T180sStudy
    {11, "OSD/TC", "Outside Day w/ Trend Continuation", MakeOSDTCStudy},      // TOSDTCStudy
    {12, "", "", nullptr},                                             // "%HLR": the tag makes nothing
    {13, "GP", "Gann Pullback [tm]", MakeGPStudy},                         // TGPStudy
    {14, "BOOM", "BOOMERS [tm]", MakeBOOMERSStudy},                             // TBOOMERSStudy
    {15, "SLING", "Slingshots", MakeSlingStudy},                              // TSlingStudy
    {16, "EB", "Expansion Breakouts [tm]", MakeEBStudy},                   // TEBStudy
    {17, "EP", "Expansion Pivots [tm]", MakeEPStudy},                      // TEPStudy
    {18, "HVR", "Historical Volatility Ratio", &MakeStudyWithStore<THVRStudy>},   // THVRStudy
    {19, "HVR/TBO", "Historical Volatility Ratio w/ Trend Breakout", MakeHVRTBOStudy},   // THVRTBOStudy
    {20, "Evening Star", "Candle", &study_table::Candle<4>},                           // TCandleStudy kind 4
    {21, "DHL", "Data File High and Low", &MakeStudyWithoutStore<TCHLStudy>},                    // TCHLStudy
    {22, "Hammer", "Candle", &study_table::Candle<0>},                                 // TCandleStudy kind 0
    {23, "Inverted Hammer", "Candle", &study_table::Candle<2>},                        // TCandleStudy kind 2
    {24, "IBNR/TC", "Inside Bar Narrow Range with Trend Cont.", MakeIBNRTCStudy},   // TIBNRTCStudy
    {25, "Hanging Man", "Candle", &study_table::Candle<1>},                            // TCandleStudy kind 1
    {26, "80/20s", "80/20s (tm) Intraday Reversal", &MakeStudyWithStore<TIR8020Study>},   // TIR8020Study
    {27, "KRD", "Key Reversal Day", &MakeStudyWithStore<TKRDStudy>},   // TKRDStudy
    {28, "Morning Star", "Candle", &study_table::Candle<5>},                           // TCandleStudy kind 5
    {29, "OSRD", "Outside Reversal Day", &MakeStudyWithStore<TOSRDStudy>},   // TOSRDStudy
    {30, "OSKRD", "Outside Key Reversal Day", &MakeStudyWithStore<TOSKRDStudy>},   // TOSKRDStudy
    {31, "Shooting Star", "Candle", &study_table::Candle<3>},                          // TCandleStudy kind 3
    {32, "RCD", "Reversal Confirmation Day", &MakeStudyWithStore<TRCDStudy>},   // TRCDStudy
    {33, "SBRD", "Snap Back Reversal Day", &MakeStudyWithStore<TSBRDStudy>},   // TSBRDStudy
    {34, "SD", "Signal Day", &MakeStudyWithStore<TSDStudy>},   // TSDStudy
    {35, "W52", "Fifty-two Week High Low", &MakeStudyWithoutStore<TW52Study>},                   // TW52Study
    {36, "FRM", "Formula", &MakeStudyWithoutStore<TFormulaStudy>},    // TFormulaStudy
    {37, "GP/StochRSI", "Gann Pullback [tm] w/ Stoch RSI", MakeGPStoRSIStudy},   // TGPStoRSIStudy
    {38, "RD", "Reversal Day", &MakeStudyWithStore<TRDStudy>},   // TRDStudy
};
// clang-format on

}  // namespace

// The span looks straight into the static array, so it stays valid for the whole run and copies
// nothing. It includes rows 6 and 12, whose maker is null, so a loop over it must test the maker
// before calling it.
std::span<const TStudyTableRow> StudyTable() { return kStudyRows; }

// The row is found by its position; the tag column is not compared. Tag 20 reads element 19, so a
// row inserted in the middle or left out would shift the tags after it to the wrong study. That is
// why a tag without a study still needs its placeholder row.
const TStudyTableRow* FindStudyRow(int tag) {
    // The upper limit follows the array: with 38 rows, tags 0 and 39 give null and 38 gives the
    // last element. std::size is unsigned, so the cast keeps the comparison between ints.
    if (tag < 1 || tag > static_cast<int>(std::size(kStudyRows))) return nullptr;
    return &kStudyRows[tag - 1];
}

std::unique_ptr<TStudy> CreateStudy(int tag, TQVIniFile* store) {
    const TStudyTableRow* row = FindStudyRow(tag);
    // Two cases end in null: tag 39 has no row, and tag 6 has a row without a maker. The row must
    // be tested first, as its maker is read through it. The caller owns the study returned.
    return row && row->maker ? row->maker(store) : nullptr;
}

std::unique_ptr<TStudy> CreateStudy(int tag) { return CreateStudy(tag, nullptr); }

// Builds a study just for this call, asks it for the text and destroys it on return. The string is
// returned by value, so it outlives the study. The study is made without a store.
std::string StudyListText(int tag) {
    const auto study = CreateStudy(tag);
    return study ? study->ListText() : std::string();
}

bool EditOptionsIfAny(TStudy& study, QWidget* owner) { return study.EditOptionsIfAny(owner); }
