// indicator_panels_osc.h — the option panels of the time-study oscillators
// with band levels or several lines: the RSI, the slow stochastic, the QV
// oscillator (two stochastic RSIs), the QV stochastic (two double-smoothed
// stochastics), the ergodic candlestick oscillator and the CCI. Most refuse
// lengths whose sum the chart cannot hold, with "Settings exceeds number of
// bars.", and then leave the pane's analysis as it was.
#pragma once
#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/ui/indicator_panel.h"

class QRadioButton;

// RSI length + EMA length must fit in the chart.
class TfrmTIrsi : public TIndicatorPanel<TTiRSIAnalysis> {
public:
    explicit TfrmTIrsi(QWidget* parent = nullptr);
    bool ValidateSettings() override;
};

// Length + %K + %D must fit in the chart.
class TfrmTIstoch : public TIndicatorPanel<TTiSTOCHAnalysis> {
public:
    explicit TfrmTIstoch(QWidget* parent = nullptr);
    bool ValidateSettings() override;
};

// The four lengths of each oscillator must fit in the chart, those of the
// second also while it is not drawn. The preset buttons fill the lengths of
// the oscillator chosen under "Settings".
class TfrmTIstorsi : public TIndicatorPanel<TTiStochRSIAnalysis> {
public:
    explicit TfrmTIstorsi(QWidget* parent = nullptr);
    bool ValidateSettings() override;
    // RSI, stochastic, first and second moving-average lengths of the chosen oscillator, then a rebuild.
    void SetPreset(int rsi, int stoch, int ma1, int ma2);

private:
    QSpinBox* lengths_[2][4] = {};   // per oscillator: RSI, stochastic, MA 1, MA 2
    QRadioButton* second_chosen_ = nullptr;
};

// Spin edits only, held to the bar count minus 2 on attaching (never below
// 1); no check beyond their own limits.
class TDSSForm : public TIndicatorPanel<TQVStochastic> {
public:
    explicit TDSSForm(QWidget* parent = nullptr);

protected:
    void LimitFields() override;

private:
    std::vector<QSpinBox*> lengths_;
};

// Candlestick EMA 1 + candlestick EMA 2 must fit in the chart.
class TfrmTIeco : public TIndicatorPanel<TTiECOAnalysis> {
public:
    explicit TfrmTIeco(QWidget* parent = nullptr);
    bool ValidateSettings() override;
};

// Three CCI lines, an EMA and four level lines, each with a colour and a
// "Thick" box (width 3, else 1). CCI 1 length + EMA length must fit.
class TfrmTICCI : public TIndicatorPanel<TTiCCIAnalysis> {
public:
    explicit TfrmTICCI(QWidget* parent = nullptr);
    bool ValidateSettings() override;
    void ReadChoicesAndRedraw() override;
};
