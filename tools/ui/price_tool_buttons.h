// price_tool_buttons.h — the main window's buttons of the price tools: the
// Fib price panel's retracement, alternate and expansion buttons (Up and
// Down), the price-line button and the percent and count buttons of the left
// panel. Each starts its tool on the active chart in the current-tool slot.
#pragma once

void InstallPriceToolButtons();
