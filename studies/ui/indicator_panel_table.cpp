// indicator_panel_table.cpp — see indicator_panel_table.h.
#include "studies/ui/indicator_panel_table.h"

#include "chart/ui/indicator_option_forms.h"
#include "studies/ui/indicator_panels_osc.h"
#include "studies/ui/indicator_panels_single.h"
#include "studies/ui/maosc_form.h"

namespace indicator_panel_table {

using TPanelMaker = std::unique_ptr<TTimeWindowIndicatorBaseForm> (*)(QWidget* owner);

// Each instantiation is a plain function with the same signature whatever the panel class, which
// lets the constexpr table hold them as pointers. The derived pointer converts to the base on
// return.
template <class TPanel>
std::unique_ptr<TTimeWindowIndicatorBaseForm> Make(QWidget* owner) {
    return std::make_unique<TPanel>(owner);
}

struct TRow {
    const char* tag;
    TPanelMaker make;
};

// The row order is also the order of IndicatorPanelTags and of installation. Should a tag appear
// twice, MakeIndicatorPanel would take the earlier row.
constexpr TRow kRows[] = {
    {"adx", &Make<TfrmTIadx>},
    {"atr", &Make<TfrmTIatr>},
    {"di", &Make<TfrmTIdi>},
    {"dtf", &Make<TfrmTIdtf>},
    {"hvr", &Make<TfrmTIhvr>},
    {"opInt", &Make<TfrmTIopint>},
    {"macd", &Make<TfrmTImacd>},
    {"maosc", &Make<TfrmTImaosc>},
    {"roc", &Make<TfrmTIroc>},
    {"rsi", &Make<TfrmTIrsi>},
    {"eco", &Make<TfrmTIeco>},
    {"cci", &Make<TfrmTICCI>},
    {"qvstoch", &Make<TDSSForm>},
    {"stoch", &Make<TfrmTIstoch>},
    {"qvOscillator", &Make<TfrmTIstorsi>},
    {"bollP", &Make<TfrmTIbp>},
    {"bollW", &Make<TfrmTIbw>},
    {"FrcIndx", &Make<TfrmTIForceIndex>},
    {"vol", &Make<TfrmTIvol>},
};

}  // namespace indicator_panel_table

std::unique_ptr<TTimeWindowIndicatorBaseForm> MakeIndicatorPanel(const std::string& tag, QWidget* owner) {
    for (const auto& row : indicator_panel_table::kRows)
        if (tag == row.tag) return row.make(owner);
    return nullptr;
}

std::vector<std::string> IndicatorPanelTags() {
    std::vector<std::string> tags;
    for (const auto& row : indicator_panel_table::kRows) tags.emplace_back(row.tag);
    return tags;
}

void InstallIndicatorPanels() {
    for (const auto& row : indicator_panel_table::kRows) {
        // The maker pointer is copied into the handler, so nothing in it refers to the loop
        // variable, which is gone by the time a panel is opened.
        InstallIndicatorOptionForm(row.tag, [make = row.make](QWidget* owner, TChartChildWindow& window,
                                                              TQvTimeStudyBox& pane) {
            std::unique_ptr<TTimeWindowIndicatorBaseForm> panel = make(owner);
            // Attaching comes before the conversion below, while the pointer still has the panel
            // type that declares AttachToWindow. It fills the controls, so the caller receives a
            // dialog that already shows its settings.
            panel->AttachToWindow(&window, &pane);
            return std::unique_ptr<QDialog>(std::move(panel));
        });
    }
}
