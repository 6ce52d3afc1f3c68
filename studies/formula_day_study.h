// formula_day_study.h — how the formula language reaches the reversal-day
// studies: make a study of a kind for a swing degree, and ask it whether it
// has a result at a bar. The trade-setup studies install the maker at
// start-up; until then the day-study functions fail with "Day studies are
// not built yet".
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class TChart;

namespace formula {

// The seven day studies the functions RD to RCD name, in their order.
enum class TDayStudyKind : int32_t { RD, KRD, OSRD, OSKRD, SD, SBRD, RCD };

class IFormulaDayStudy {
public:
    virtual ~IFormulaDayStudy() = default;
    // True when the study finds a result on the chart at the 1-based bar.
    virtual bool HasResultAt(const TChart& chart, int32_t bar) = 0;
};

using TFormulaDayStudyMaker = std::function<std::unique_ptr<IFormulaDayStudy>(TDayStudyKind kind, int32_t degree)>;
// Installs the maker (an empty one: none) and returns the previous one.
TFormulaDayStudyMaker SetFormulaDayStudyMaker(TFormulaDayStudyMaker maker);

}  // namespace formula
