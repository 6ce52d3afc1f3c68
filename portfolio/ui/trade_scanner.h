// trade_scanner.h — the trade scanner in the portfolio manager: fills the
// program's trade-scanner slot with the "QV Trade Scanner" window, shown
// modally in the setups ("SCAN") or alerts ("ALERTSCAN") mode, and makes the
// option dialogs of the setup studies and the formula edit dialog the ones
// the scanner's items open.
#pragma once

class QString;
class QWidget;

// The window's mode for a mode text: 3 for "ALERTSCAN", else 2.
int TradeScannerMode(const QString& mode);
void InstallTradeScanner();
