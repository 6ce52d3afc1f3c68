// expansion_study_forms.cpp — see expansion_study_forms.h.
#include "studies/ui/expansion_study_forms.h"

namespace expansion_study_forms {

using TControl = TOptFieldInfo::TControl;
using TWrite = TOptFieldInfo::TWrite;

// Describes four study option dialogs as constant tables, one row per field, and passes each table
// to the shared base form together with a title and a number. The form classes add no code of
// their own here, so a change to a dialog's fields is a change to its table. The tables have
// static storage and outlive every form built from them.
constexpr TOptFieldInfo kEbFields[] = {
    {TControl::kPicture, "&Length", "inpLength", &eb_option::kLength, 5, 99},
    {TControl::kPicture, "&Range", "inpRange", &eb_option::kRange, 3, 99},
};
constexpr TOptFieldInfo kEpFields[] = {
    {TControl::kPicture, "&Length", "inpLength", &ep_option::kLength, 5, 99},
    {TControl::kPicture, "&Range", "inpRange", &ep_option::kRange, 3, 99},
};
constexpr TOptFieldInfo kSlingFields[] = {
    {TControl::kPicture, "&Length:", "inpLength", &sling_option::kLength, 2, 99},
};
// The three kText rows are the ones stored as typed. The percent and check rows name no write mode
// and get the default of TOptFieldInfo.
constexpr TOptFieldInfo k180sFields[] = {
    {TControl::kPicture, "&Short MA", "inpShort", &s180_option::kShort, 1, 99, TWrite::kText},
    {TControl::kPicture, "&Long MA", "inpLong", &s180_option::kLong, 1, 99, TWrite::kText},
    {TControl::kPercent, "&Top/Bot", "inpPct", &s180_option::kPct, 1, 50},
    {TControl::kPicture, "&NH/NL", "inpLength", &s180_option::kLength, 1, 999, TWrite::kText},
    {TControl::kCheck, "Use new high/low filter", "chkUseFilter", &s180_option::kFilter},
};

}  // namespace expansion_study_forms

TfrmEbOptions::TfrmEbOptions(QWidget* owner)
    : TTableOptForm(owner, "Expansion  Breakout Options", 4140, expansion_study_forms::kEbFields) {}

TfrmEpOptions::TfrmEpOptions(QWidget* owner)
    : TTableOptForm(owner, "Expansion Pivots Options", 4150, expansion_study_forms::kEpFields) {}

TfrmSlingOptions::TfrmSlingOptions(QWidget* owner)
    : TTableOptForm(owner, "Slingshot Options", 4130, expansion_study_forms::kSlingFields) {}

TfrmS180sOptions::TfrmS180sOptions(QWidget* owner)
    : TTableOptForm(owner, "180's", 4090, expansion_study_forms::k180sFields) {}

// Makes no dialog itself: each maker builds a new form when called, for the owner given then. The
// names are plain strings, so renaming a class leaves its registered name as it was.
void RegisterExpansionStudyForms() {
    RegisterOptForm("TfrmEbOptions", [](QWidget* owner) { return std::make_unique<TfrmEbOptions>(owner); });
    RegisterOptForm("TfrmEpOptions", [](QWidget* owner) { return std::make_unique<TfrmEpOptions>(owner); });
    RegisterOptForm("TfrmSlingOptions", [](QWidget* owner) { return std::make_unique<TfrmSlingOptions>(owner); });
    RegisterOptForm("TfrmS180sOptions", [](QWidget* owner) { return std::make_unique<TfrmS180sOptions>(owner); });
}
