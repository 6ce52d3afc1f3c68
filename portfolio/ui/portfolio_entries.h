// portfolio_entries.h — the two windows of the portfolio manager that other
// units build: the ASCII layout dialog and the trade scanner. The program and
// the "Portfolio Manager" window call them through these slots; each unit
// fills its slot from its own install function, which main.cpp calls at
// start-up. An empty slot logs "<name> is not built yet" and does nothing else.
#pragma once
#include <QString>
#include <functional>

class QWidget;

// The "ASCII Data File Setup" dialog, shown modally over `parent`.
std::function<void(QWidget* parent)>& AsciiDataSetupEntry();

// The trade scanner, shown modally over `parent` (may be null); `mode` is
// "SCAN" (setups) or "ALERTSCAN" (alert formulas).
std::function<void(const QString& mode, QWidget* parent)>& TradeScannerEntry();

// Calls of the slots that log their name when the slot is empty.
void ShowAsciiDataSetup(QWidget* parent);
void ShowTradeScanner(const QString& mode, QWidget* parent);
