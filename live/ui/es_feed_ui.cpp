// es_feed_ui.cpp — see es_feed_ui.h.
#include "live/ui/es_feed_ui.h"

#include "core/ui/symbol_defaults_form.h"
#include "core/ui/symbol_settings_form.h"
#include "live/es_facade.h"
#include "live/live_data_services.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// The waits of a request run the program's events, so the windows stay
// alive, and poll the feed's connections, so the answers are translated
// even while the capture poll's timer is not due.
class TEsEventLoopPump final : public IESignalPump {
public:
    void ProcessMessages() override {
        QCoreApplication::processEvents();
        if (TESignal* feed = ESignalObject()) feed->Series().Symbols().PollTicks();
    }
};

}  // namespace

void InstallESignalFeedUi() {
    static TEsEventLoopPump pump;
    static TSymbolSettingsLauncher settings_dialog;
    SetESignalPump(&pump);
    ESignalSymbolSettingsDialog() = &settings_dialog;
    ESignalBusyCursor() = [](bool busy) {
        if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else QGuiApplication::restoreOverrideCursor();
    };
    LiveDataServices().show_symbol_data = [](const std::string& symbol) {
        TSymbolDefaultsForm::ShowForSymbol(QString::fromStdString(symbol));
    };
    InstallESignalFeed();
}
