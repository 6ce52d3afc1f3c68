/*
 * Carries the Fib price window's choices between TFibPriceSettings and its section of the desk ini
 * file. Load and Save must spell a key alike, or a saved choice would come back as its default.
 */
#include "tools/fib_price_settings.h"

#include "core/qv_desk_ini.h"

namespace {
constexpr const char* kSection = "FibPrice";
}

TFibPriceSettings TFibPriceSettings::Load() {
    const TQvDeskIni ini;
    // The fresh object holds the defaults, and each read passes its own field as the fallback, so
    // defaults are stated once, in the struct.
    TFibPriceSettings s;
    s.RetColor = ini.ReadInteger(kSection, "RetColor", s.RetColor);
    s.AppColor = ini.ReadInteger(kSection, "AppColor", s.AppColor);
    s.ExpColor = ini.ReadInteger(kSection, "ExpColor", s.ExpColor);
    s.LabelsOn = ini.ReadBool(kSection, "LabelsOn", s.LabelsOn);
    s.ShowAllProjections = ini.ReadBool(kSection, "ShowAllProjections", s.ShowAllProjections);
    s.ShowReferenceLines = ini.ReadBool(kSection, "ShowReferenceLines", s.ShowReferenceLines);
    return s;
}

void TFibPriceSettings::Save() const {
    const TQvDeskIni ini;
    ini.WriteInteger(kSection, "ExpColor", ExpColor);
    ini.WriteInteger(kSection, "RetColor", RetColor);
    ini.WriteInteger(kSection, "AppColor", AppColor);
    ini.WriteBool(kSection, "LabelsOn", LabelsOn);
    ini.WriteBool(kSection, "ShowAllProjections", ShowAllProjections);
    ini.WriteBool(kSection, "ShowReferenceLines", ShowReferenceLines);
}
