// fib_price_form.h — the floating "Fib Price" window in its end-of-wave
// layout: the wave buttons W2 to W5, WC and WG start the end-of-wave tools on
// the active chart with the window's colours, price basis and switches. The
// main window's "End Of Wave Price" button shows it. Its choices are kept in
// QvDesk.Ini [FibPrice]: read when it shows, written when it closes.
#pragma once
#include "tools/wave_tools.h"

#include <QWidget>

class IShellHost;
class QCheckBox;
class QRadioButton;
class QToolButton;
class TWin95ColorButton;

class TfrmFibPrice : public QWidget {
    Q_OBJECT

public:
    explicit TfrmFibPrice(QWidget* parent = nullptr);

    // The end-of-wave layout with the settings loaded, shown for the host's active chart.
    void ShowEndOfWaveMode(IShellHost& host);
    // The custom price projection layouts (a new projection, or the layout
    // alone). That layout comes with the projection grid; until then the
    // window shows with its settings loaded in the layout it has.
    void StartCustomPriceProjection(IShellHost& host);
    void ShowCustomPriceMode(IShellHost& host);
    // [FibPrice] into the colour buttons and check boxes; the tool buttons released.
    void LoadSettings();
    void SaveSettings() const;
    // What a wave tool started now takes.
    TWaveToolOptions WaveOptions() const;
    // The wave button of a wave number 2..7 (6 WC, 7 WG).
    QToolButton* WaveButton(int wave) const;
    void ReleaseToolButtons();

protected:
    void closeEvent(QCloseEvent* e) override;
    // The right mouse button on a wave button opens its end-of-wave ratios.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* e) override;

private:
    void StartWaveTool(int wave);

    IShellHost* host_ = nullptr;
    TWin95ColorButton *ret_ = nullptr, *app_ = nullptr, *exp_ = nullptr;
    QRadioButton *hilo_ = nullptr, *closes_ = nullptr;
    QCheckBox *labels_ = nullptr, *show_all_ = nullptr, *reference_ = nullptr;
    QToolButton* waves_[6] = {};
};

// The program's one window, made on first use beside the main window.
TfrmFibPrice* FibPriceWindow();
// Makes that window beside the owner when it does not exist yet; returns it.
TfrmFibPrice* MakeFibPriceWindow(QWidget* owner);
// Installs the "End Of Wave Price" button's command and the window's choices
// as the wave tools' options; once, at start-up.
void InstallFibPriceWindow();
