// scan_forms.cpp — see scan_forms.h and scan_host.h.
#include "live/ui/scan_forms.h"

#include "live/ui/qv_osc_scan_form.h"
#include "live/ui/roc_scan_form.h"
#include "live/ui/scan_host.h"
#include "live/ui/wave_scan_form.h"
#include "shell/base/pending_forms.h"

namespace {
// Holds the one pointer through which the host is reached, and fills or clears three creation
// slots of PendingForms() with lambdas that build a new window for the owner they are given. The
// pointer starts null, so a caller of ScanHost() has to allow for null until SetScanHost has run.
IScanHost* g_scan_host = nullptr;
}

IScanHost* ScanHost() { return g_scan_host; }
void SetScanHost(IScanHost* host) { g_scan_host = host; }

void RegisterScanForms() {
    TPendingForms& forms = PendingForms();
    forms.RocAndQVOscScan.Fill([](IShellHost&, QWidget* owner) -> QWidget* { return new TRocAndQVOscScanForm(owner); });
    forms.QVOscillatorWeeklytoDailyScan.Fill(
        [](IShellHost&, QWidget* owner) -> QWidget* { return new TQVOscillatorWeeklytoDailyScanForm(owner); });
    forms.WaveScan.Fill([](IShellHost&, QWidget* owner) -> QWidget* { return new TWaveScanForm(owner); });
}

void UnregisterScanForms() {
    TPendingForms& forms = PendingForms();
    forms.RocAndQVOscScan.Clear();
    forms.QVOscillatorWeeklytoDailyScan.Clear();
    forms.WaveScan.Clear();
}
