// demo_swings.h — primary and reference swings on a demo chart pane, for the
// shell's tests of the windows that measure swings (rhythm zones, the
// measuring tools): primary pivots every tenth bar from 300 to 390, reference
// pivots at 300, 350 and 380, highs first; the pane shows bars 280 to 400.
#pragma once
#include "chart/ui/chart_box.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/swings_plugin.h"

#include <memory>

inline void InstallDemoSwings(TQvChartBox& box) {
    auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(box), &box.GetState());
    m->lists[1] = swing_fixtures::PivotsAt(*box.GetChart(), {300, 310, 320, 330, 340, 350, 360, 370, 380, 390}, true);
    m->lists[2] = swing_fixtures::PivotsAt(*box.GetChart(), {300, 350, 380}, true);
    InstallSwingsManager(box, std::move(m));
    box.View().SetRange(280, 400);
}
