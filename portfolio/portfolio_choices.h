// portfolio_choices.h — the model behind the "Choices Dialog": the data
// types a portfolio's charts are chosen from, and the two lists of charts
// (available in the folder, and in the portfolio) with their rules. Both
// lists are kept sorted by name; a name is in the portfolio list at most once.
#pragma once
#include "portfolio/portfolio_rec.h"

#include <string>
#include <string_view>
#include <vector>

struct TPortfolioDataType {
    const char* name;  // shown, at most 25 characters
    const char* code;  // passed to the market-data library, at most 5
};
inline constexpr TPortfolioDataType kPortfolioDataTypes[] = {
    {"AIQ (DTA files)", "AIQ"},     {"ASCII", "TXT"},          {"CSI (name)", "CSI"},
    {"CSI (symbol)", "CSIS"},       {"CompuTrac", "CT"},       {"Tamtick", "XT"},
    {"Kalvexion new (name)", "KXDB"}, {"Kalvexion new (symbol)", "KXDBS"}, {"MegaTech Pro", "MT"},
    {"TradeStation - u", "QVI"},    {"TC2005 and Later", "TC4"}, {"TechTools", "TT"},
};
inline constexpr int kPortfolioDataTypeCount = 12;
inline constexpr int kTC2000DataTypeIndex = 10;
inline constexpr int kDefaultDataTypeIndex = 2;  // "CSI (name)"

// The index of a display name (cut to 25 characters); 2 when it is not listed.
int PortfolioDataTypeIndex(std::string_view name);

// What the dialog's buttons may do now.
struct TPortfolioChoiceStates {
    bool add = false, addAll = false, remove = false, removeAll = false, save = false, saveAs = false;
};

class TPortfolioChoices {
public:
    // A new portfolio saves only under a name.
    explicit TPortfolioChoices(bool isNew) : new_(isNew) {}

    const TChartRecList& Available() const { return available_; }
    const TChartRecList& Chosen() const { return chosen_; }
    // Replaces the available charts (sorted by name).
    void SetAvailable(TChartRecList charts);
    // The portfolio list starts as copies of the portfolio's charts; not a change.
    void SetChosen(const TChartRecList& charts);

    // Copies of the available charts at `indexes` (any order) go into the
    // portfolio list, each replacing a chart of its name.
    void Add(const std::vector<int>& indexes);
    void AddAll();
    // Removes the portfolio charts at `indexes`.
    void Remove(const std::vector<int>& indexes);
    void RemoveAll();

    bool Changed() const { return changed_; }
    bool IsNew() const { return new_; }
    // After a save: no change pending, and the portfolio is stored.
    void MarkSaved() {
        changed_ = false;
        new_ = false;
    }
    TPortfolioChoiceStates States() const;
    // The index of a chart name in the portfolio list, -1 when absent.
    int IndexOfChosen(std::string_view name) const;

private:
    TChartRecList available_;
    TChartRecList chosen_;
    bool new_;
    bool changed_ = false;
};
