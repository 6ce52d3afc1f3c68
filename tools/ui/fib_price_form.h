// fib_price_form.h — the floating "Fib Price" window of the Fibonacci price
// tools. In its end-of-wave layout the wave buttons W2 to W5, WC and WG start
// the end-of-wave tools on the active chart with the window's colours, price
// basis and switches. In its custom price projection layout every Fibonacci
// price tool also reports its levels to the active chart window's projection
// grid, and the window offers the bin size ("Bar width"), the detail table,
// "Clear" and "Save...". The main window's RET, APP and EXP buttons start
// their tools through it, so they always take its colours and its mode.
// Its choices are kept in QvDesk.Ini [FibPrice] (read when it shows, written
// when it closes) and the bin size in [CPP] BinSize.
#pragma once
#include "shell/base/leave_steps.h"
#include "tools/wave_tools.h"

#include <QWidget>

#include <optional>

class IShellHost;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCPPGridForm;
class TChartChildWindow;
class TRollBar;
class TWin95ColorButton;

inline constexpr const char* kCppChangedQuestion = "The CPP study has changed. Do you want to save it?";

class TfrmFibPrice : public QWidget {
    Q_OBJECT

public:
    explicit TfrmFibPrice(QWidget* parent = nullptr);

    // The end-of-wave layout with the settings loaded, shown for the host's active chart.
    void ShowEndOfWaveMode(IShellHost& host);
    // A new custom price projection: that layout, the bin size last written
    // to [CPP], the grid cleared at that size and an empty custom price line set.
    void StartCustomPriceProjection(IShellHost& host);
    // The custom price projection layout, keeping the grid as it is; the
    // active chart window's CPP column shows.
    void ShowCustomPriceMode(IShellHost& host);
    bool CustomPriceMode() const { return custom_; }
    // [FibPrice] into the colour buttons and check boxes; the tool buttons
    // released; "Hot pivots" shown only for a chart with primary swings.
    void LoadSettings();
    void SaveSettings() const;
    // What a wave tool started now takes (the grid in custom price mode).
    TWaveToolOptions WaveOptions() const;
    // The wave button of a wave number 2..7 (6 WC, 7 WG).
    QToolButton* WaveButton(int wave) const;
    // Every tool button up except "Hot pivots".
    void ReleaseToolButtons();
    void SetHotPivotsDown(bool down);

    // The shell the handlers below start their tools in.
    void SetHost(IShellHost& host) { host_ = &host; }
    // The retracement, alternate and expansion tools on the active chart;
    // `from_main` says the main window's button called (its "Auto" then counts).
    void cmdRETupClick(bool from_main);
    void cmdRETdnClick(bool from_main);
    void cmdAPPupClick(bool from_main);
    void cmdAPPdnClick(bool from_main);
    void cmdEXPupClick(bool from_main);
    void cmdEXPdnClick(bool from_main);

    // The grid the tools report to now: the active chart window's in custom
    // price projection mode, else none.
    TCPPGridForm* ReportGrid() const;
    // "Close", as the close box and the window manager's close: in custom
    // price mode the bin size kept and unsaved rows offered for saving (a
    // refused bin size or Cancel keeps the window); the window goes.
    void CloseClick();
    // What closing asks first in custom price mode, closing nothing: the bin
    // size kept, unsaved rows offered for saving (Yes saves them under a
    // name). kMrCancel keeps the window (also a name not given), kMrNo drops
    // the rows as it closes; anything else: nothing to drop.
    int AskToClose();
    // "Close" after a way out asked what it asks (AskFibPriceWindowOf): the
    // window goes as that answer says, asking nothing again.
    void CloseAnswered(int answer);

    QDoubleSpinBox* BinSizeField() const { return bin_size_; }
    QToolButton* HotPivotsButton() const { return hot_pivots_; }
    QPushButton* DetailButton() const { return detail_; }
    QPushButton* SaveButton() const { return save_; }
    QPushButton* ClearButton() const { return clear_; }
    QCheckBox* LabelsBox() const { return labels_; }
    TRollBar* RollBar() const { return roll_bar_; }
    int HelpContext() const { return help_context_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    // The right mouse button on a wave button opens its end-of-wave ratios.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* e) override;

private:
    enum class TFibButton { kRetUp, kRetDn, kAppUp, kAppDn, kExpUp, kExpDn };
    void StartFibTool(TFibButton which, bool from_main);
    void StartWaveTool(int wave);
    void ApplyLayout(bool custom);
    // What closing does after that answer: the grid goes, and after No the
    // column no longer names the saved projection.
    void CloseAsAnswered(int answer);
    // The active chart pane's custom price line set replaced by an empty one.
    void EmptyCustomPriceLines();
    void FollowMainHotPivots();

    IShellHost* host_ = nullptr;
    bool custom_ = false;
    int help_context_ = 5110;
    TRollBar* roll_bar_ = nullptr;
    TWin95ColorButton *ret_ = nullptr, *app_ = nullptr, *exp_ = nullptr;
    QRadioButton *hilo_ = nullptr, *closes_ = nullptr;
    QCheckBox *labels_ = nullptr, *show_all_ = nullptr, *reference_ = nullptr;
    QToolButton* waves_[6] = {};
    QToolButton* hot_pivots_ = nullptr;
    QLabel* bin_label_ = nullptr;
    QDoubleSpinBox* bin_size_ = nullptr;
    QPushButton *detail_ = nullptr, *save_ = nullptr, *clear_ = nullptr;
    QPushButton *close_ = nullptr, *help_ = nullptr;
    bool following_main_hot_pivots_ = false;
    // The answer a way out got already: the close asks nothing again.
    std::optional<int> answered_;
};

// The program's one window; none before it is made.
TfrmFibPrice* FibPriceWindow();
// Makes that window beside the owner when it does not exist yet; returns it.
TfrmFibPrice* MakeFibPriceWindow(QWidget* owner);
// The window closing with a chart window, its workspace or the program: the
// Fib price window working on that chart's custom price projection asks what
// its own "Close" asks (unsaved rows offered for saving), closing nothing;
// its close, as answered, is added to `steps`. False (Cancel) while it is to
// stay open. Not open, or on another chart: true.
bool AskFibPriceWindowOf(TChartChildWindow& window, TLeaveSteps& steps);
// Installs the "End Of Wave Price" button's command, the window's choices as
// the wave tools' options and the window's making at start-up; once.
void InstallFibPriceWindow();
