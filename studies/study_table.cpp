// study_table.cpp — see study_table.h. One row per tag; a row whose study is
// not built yet has no maker and makes nothing.
#include "studies/study_table.h"

#include "studies/candle_studies.h"
#include "studies/formula_study.h"

namespace study_table {

template <uint8_t Kind>
std::unique_ptr<TStudy> Candle(TQVIniFile*) {
    return std::make_unique<TCandleStudy>(Kind);
}

}  // namespace study_table

namespace {

// clang-format off
const TStudyTableRow kStudyRows[] = {
    {1, "HVR/IBNR", "Historical Volatility Ratio w/ IBNR", nullptr},   // THVRIBNRStudy, range contraction (h-study1)
    {2, "IB/NR", "Inside Bar and Narrow Range", nullptr},              // TIBNRStudy, range contraction (h-study1)
    {3, "NR", "Narrow Range", nullptr},                                // TNRStudy, range contraction (h-study1)
    {4, "HVR/WR", "Historical Volatility Ratio w/ WR", nullptr},       // THVRWRStudy, range contraction (h-study1)
    {5, "WRR", "Wide Range Reversal", nullptr},                        // TWRRStudy, reversal bars (h-study1)
    {6, "", "", nullptr},                                              // "HLR": the tag makes nothing
    {7, "GI", "Reviride'd Idizav [tm]", nullptr},                      // TGIStudy, reversal bars (h-study1)
    {8, "LIZ", "Zeravir [tm]", nullptr},                               // TLIZStudy, reversal bars (h-study1)
    {9, "SOUP", "Divoru Dudo Zezu Red [tm]", nullptr},                 // TSOUPStudy, reversal bars (h-study1)
    {10, "180s", " [tm] - Trend Snap Back Reversal", nullptr},         // T180sStudy, expansion and momentum (h-study2)
    {11, "OSD/TC", "Outside Day w/ Trend Continuation", nullptr},      // TOSDTCStudy, trend-filtered (h-study2)
    {12, "", "", nullptr},                                             // "%HLR": the tag makes nothing
    {13, "GP", "Gann Pullback [tm]", nullptr},                         // TGPStudy, trend-filtered (h-study2)
    {14, "BOOM", "BOOMERS [tm]", nullptr},                             // TBOOMERSStudy, trend-filtered (h-study2)
    {15, "SLING", "Slingshots", nullptr},                              // TSlingStudy, expansion and momentum (h-study2)
    {16, "EB", "Expansion Breakouts [tm]", nullptr},                   // TEBStudy, expansion and momentum (h-study2)
    {17, "EP", "Expansion Pivots [tm]", nullptr},                      // TEPStudy, expansion and momentum (h-study2)
    {18, "HVR", "Historical Volatility Ratio", nullptr},               // THVRStudy, range contraction (h-study1)
    {19, "HVR/TBO", "Historical Volatility Ratio w/ Trend Breakout", nullptr},   // THVRTBOStudy, trend-filtered (h-study2)
    {20, "Evening Star", "Candle", &study_table::Candle<4>},                           // TCandleStudy kind 4
    {21, "DHL", "Data File High and Low", &MakeStudyWithoutStore<TCHLStudy>},                    // TCHLStudy
    {22, "Hammer", "Candle", &study_table::Candle<0>},                                 // TCandleStudy kind 0
    {23, "Inverted Hammer", "Candle", &study_table::Candle<2>},                        // TCandleStudy kind 2
    {24, "IBNR/TC", "Inside Bar Narrow Range with Trend Cont.", nullptr},   // TIBNRTCStudy, trend-filtered (h-study2)
    {25, "Hanging Man", "Candle", &study_table::Candle<1>},                            // TCandleStudy kind 1
    {26, "80/20s", "80/20s (tm) Intraday Reversal", nullptr},          // TIR8020Study, reversal bars (h-study1)
    {27, "KRD", "Key Reversal Day", nullptr},                          // TKRDStudy, reversal days (h-study1)
    {28, "Morning Star", "Candle", &study_table::Candle<5>},                           // TCandleStudy kind 5
    {29, "OSRD", "Outside Reversal Day", nullptr},                     // TOSRDStudy, reversal days (h-study1)
    {30, "OSKRD", "Outside Key Reversal Day", nullptr},                // TOSKRDStudy, reversal days (h-study1)
    {31, "Shooting Star", "Candle", &study_table::Candle<3>},                          // TCandleStudy kind 3
    {32, "RCD", "Reversal Confirmation Day", nullptr},                 // TRCDStudy, reversal days (h-study1)
    {33, "SBRD", "Snap Back Reversal Day", nullptr},                   // TSBRDStudy, reversal days (h-study1)
    {34, "SD", "Signal Day", nullptr},                                 // TSDStudy, reversal days (h-study1)
    {35, "W52", "Fifty-two Week High Low", &MakeStudyWithoutStore<TW52Study>},                   // TW52Study
    {36, "FRM", "Formula", &MakeStudyWithoutStore<TFormulaStudy>},    // TFormulaStudy, the formula study
    {37, "GP/StochRSI", "Gann Pullback [tm] w/ Stoch RSI", nullptr},   // TGPStoRSIStudy, trend-filtered (h-study2)
    {38, "RD", "Reversal Day", nullptr},                               // TRDStudy, reversal days (h-study1)
};
// clang-format on

}  // namespace

std::span<const TStudyTableRow> StudyTable() { return kStudyRows; }

const TStudyTableRow* FindStudyRow(int tag) {
    if (tag < 1 || tag > static_cast<int>(std::size(kStudyRows))) return nullptr;
    return &kStudyRows[tag - 1];
}

std::unique_ptr<TStudy> CreateStudy(int tag, TQVIniFile* store) {
    const TStudyTableRow* row = FindStudyRow(tag);
    return row && row->maker ? row->maker(store) : nullptr;
}

std::unique_ptr<TStudy> CreateStudy(int tag) { return CreateStudy(tag, nullptr); }

std::string StudyListText(int tag) {
    const auto study = CreateStudy(tag);
    return study ? study->ListText() : std::string();
}

bool EditOptionsIfAny(TStudy& study, QWidget* owner) { return study.EditOptionsIfAny(owner); }
