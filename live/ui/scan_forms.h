// scan_forms.h — the scan windows of the main window's Scans menu: "End of
// Wave Scan", "Roc And QV Oscillator Scan" and "QV Dual Time Frame Momentum
// Reversal Scan", made on first use and kept by the main window.
#pragma once

// Fills the scan slots of PendingForms(); called once at start-up.
void RegisterScanForms();
// Empties them again (tests).
void UnregisterScanForms();
