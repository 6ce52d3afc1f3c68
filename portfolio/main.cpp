// main.cpp — the portfolio manager program Folimar5. One instance runs per
// user: a second start asks the first to come forward and ends before any
// window. The windows other units build (the ASCII layout dialog, the trade
// scanner) are installed here, by their units' install functions.
#include "core/file_safety.h"
#include "core/log.h"
#include "core/startup_log.h"
#include "core/ui/application.h"
#include "core/ui/log_form.h"
#include "core/ui/message_forms.h"
#include "core/ui/system_date_locale.h"
#include "portfolio/portfolio_program.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_main_form.h"

#include <QApplication>
#include <QSocketNotifier>

// The units that fill the program's two slots come with their own branches of
// work; until one is there its slot says it is not built yet.
#if __has_include("portfolio/ui/ascii_setup_dialog.h")
#include "portfolio/ui/ascii_setup_dialog.h"
#define QV_FOLIMAR_HAS_ASCII_SETUP 1
#endif
#if __has_include("portfolio/ui/trade_scanner.h")
#include "portfolio/ui/trade_scanner.h"
#define QV_FOLIMAR_HAS_TRADE_SCANNER 1
#endif

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    TPortfolioInstance instance;
    if (!instance.IsFirst()) return 0;

    TQvApplication app(argc, argv, "Folimar5");
    // The program ends with its own window or its scanner, not with the last window seen.
    app.setQuitOnLastWindowClosed(false);
    InstallSystemDateLocale();
    TQtPrompt prompt;
    // What is logged before the log window exists shows in it once it does.
    TStartupLog startup_log;
    SetLog(&startup_log);
    StartFileSafety();
    auto log_form = std::make_unique<TLogForm>();
    log_form->setWindowTitle("QV Log");
    SetLog(log_form.get());
    startup_log.HandOver(*log_form);
#ifdef QV_FOLIMAR_HAS_ASCII_SETUP
    InstallAsciiDataSetup();
#endif
#ifdef QV_FOLIMAR_HAS_TRADE_SCANNER
    InstallTradeScanner();
#endif

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    TFolimarProgram program(args);

    std::unique_ptr<QSocketNotifier> requests;
    if (instance.Descriptor() >= 0) {
        requests = std::make_unique<QSocketNotifier>(instance.Descriptor(), QSocketNotifier::Read);
        QObject::connect(requests.get(), &QSocketNotifier::activated, [&] {
            if (instance.TakeRequests()) program.ComeForward();
        });
    }
    if (!program.Start()) {
        SetLog(nullptr);
        return 1;
    }
    const int result = app.exec();
    SetLog(nullptr);
    return result;
}
