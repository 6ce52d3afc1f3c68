// chart_recovery.cpp — see chart_recovery.h.
#include "chart/chart_recovery.h"

#include "common/item_name.h"
#include "core/chart_rec.h"
#include "core/log.h"
#include "core/message_dialogs.h"

#include <exception>

// Settles which chart number a workspace loads, in three steps: the saved number is checked, a
// replacement is looked up, and the outcome is reported. Both table lookups share one try block,
// so an exception from either is logged and hands back the saved number without a message box.
// Since that path returns early, a negative result further down means the search ran and matched
// nothing.
int32_t RecoverChartNumber(const std::filesystem::path& db_folder, const TSavedChart& saved) {
    if (saved.number <= 0 || saved.name.empty()) return saved.number;
    int32_t found = -1;
    try {
        // Checked before the search, so a chart still in the table keeps its number even if
        // another shares its name, vendor and file.
        if (ChartExists(db_folder, saved.number)) return saved.number;
        found = FindChart(db_folder, saved.name, saved.vendor, saved.file);
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        return saved.number;
    }
    if (found < 0) {
        // The texts are the program's own, line breaks as it always wrote them.
        const std::string br = "\n\r";
        ShowMessageBox("Cannot find chart \"" + saved.name + "\" in your portfolio." + br +
                       "The original chart was \"" + ShownItemName(saved.file) + "\" in folder \"" + saved.dir +
                       "\"." + br +
                       "Type: \"" + std::string(1, saved.type) + "\" Vendor: \"" + saved.vendor + "\"" + br + br +
                       "1) You can add the chart to a portfolio and then try to load this workspace again," + br +
                       "2) or you can select a different chart from your existing porfolios.");
        return saved.number;
    }
    Log().LogWarning("Original chart for \"" + saved.name +
                     "\" was probably removed and replaced in your portfolio.\rCorrections have been made in your "
                     "workspace.\rBe sure to save this workspace to keep this correction.");
    return found;
}
