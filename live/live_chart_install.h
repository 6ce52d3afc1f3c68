// live_chart_install.h — the live charts' factory: chart panes make their
// live charts through it, data-manager charts (feed 2) and broker charts
// (feed 3).
#pragma once

// Installs the factory for the program's life (again: no change).
void InstallLiveCharts();
