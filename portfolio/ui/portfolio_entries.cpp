// portfolio_entries.cpp — see portfolio_entries.h.
#include "portfolio/ui/portfolio_entries.h"

#include "core/log.h"

// Keeps two replaceable calls in function-local statics, so a slot exists from its first use and
// can be filled whatever the start-up order; the two Show functions run a filled slot, or log a
// line and return.
std::function<void(QWidget* parent)>& AsciiDataSetupEntry() {
    static std::function<void(QWidget*)> entry;
    return entry;
}

std::function<void(const QString& mode, QWidget* parent)>& TradeScannerEntry() {
    static std::function<void(const QString&, QWidget*)> entry;
    return entry;
}

void ShowAsciiDataSetup(QWidget* parent) {
    if (auto& entry = AsciiDataSetupEntry()) entry(parent);
    else Log().LogInfo("The ASCII Data File Setup dialog is not built yet");
}

void ShowTradeScanner(const QString& mode, QWidget* parent) {
    if (auto& entry = TradeScannerEntry()) entry(mode, parent);
    else Log().LogInfo("The trade scanner is not built yet");
}
