// indicator_panels_single.h — the option panels of the time-study
// indicators that keep one set of settings: rate of change, historical
// volatility ratio, dynamic trend filter, directional indicator, ADX, ATR,
// volume, open interest, MACD histogram, Bollinger band width and position,
// and the force index. Volume and open interest share the section "OpInt",
// so OK on either sets the defaults of both.
#pragma once
#include "studies/momentum_analyses.h"
#include "studies/oscillator_analyses.h"
#include "studies/ui/indicator_panel.h"
#include "studies/volatility_analyses.h"

class QLineEdit;
class TNumberField;

class TfrmTIroc : public TIndicatorPanel<TTiRocAnalysis> {
public:
    explicit TfrmTIroc(QWidget* parent = nullptr);
};

class TfrmTIhvr : public TIndicatorPanel<TTiHVRAnalysis> {
public:
    explicit TfrmTIhvr(QWidget* parent = nullptr);
};

class TfrmTIdtf : public TIndicatorPanel<TTiDTFAnalysis> {
public:
    explicit TfrmTIdtf(QWidget* parent = nullptr);
};

class TfrmTIdi : public TIndicatorPanel<TTIDIAnalysis> {
public:
    explicit TfrmTIdi(QWidget* parent = nullptr);
};

class TfrmTIadx : public TIndicatorPanel<TTIADXAnalysis> {
public:
    explicit TfrmTIadx(QWidget* parent = nullptr);
};

// The band's three values are plain text boxes read as integers (-1 for a
// text that is not one). While "MA Band" is checked, a change that leaves
// the MA length at 0 or less or a percent below 0 builds nothing and says
// nothing; OK refuses them, naming the box, and writes nothing. OK also
// refuses a text that is no whole number of its box while the band is off,
// so that nothing typed is stored as -1.
class TfrmTIatr : public TIndicatorPanel<TTIATRAnalysis> {
public:
    explicit TfrmTIatr(QWidget* parent = nullptr);
    bool ValidateSettings() override;

protected:
    bool ValidateForOk() override;

private:
    // The first box whose value the band cannot take; none when it can.
    QLineEdit* InvalidBandBox() const;
    QCheckBox* draw_ma_ = nullptr;
    TNumberField* ma_length_ = nullptr;
    TNumberField* upper_ = nullptr;
    TNumberField* lower_ = nullptr;
};

class TfrmTIvol : public TIndicatorPanel<TTiVOLAnalysis> {
public:
    explicit TfrmTIvol(QWidget* parent = nullptr);
};

class TfrmTIopint : public TIndicatorPanel<TTiOpIntAnalysis> {
public:
    explicit TfrmTIopint(QWidget* parent = nullptr);
};

// The price code the MACD takes for an index of its price list: 1 the
// high-low average, 2 the high-low-close average, any other the close.
int MacdPriceTypeOfIndex(int index);

// Fast + slow + signal must fit in the chart.
class TfrmTImacd : public TIndicatorPanel<TTiMACDAnalysis> {
public:
    explicit TfrmTImacd(QWidget* parent = nullptr);
    bool ValidateSettings() override;
};

// The Bollinger panels: length, price type and MA type, and the number of
// standard deviations where the panel shows it.
template <class TAnalysis>
class TBollingerPanel : public TIndicatorPanel<TAnalysis> {
protected:
    TBollingerPanel(QWidget* parent, const TIndicatorPanelInfo& info, bool with_std);
};

// Always 1.0 standard deviations, whatever is stored.
class TfrmTIbw : public TBollingerPanel<TTiBollingerWidthAnalysis> {
public:
    explicit TfrmTIbw(QWidget* parent = nullptr);

protected:
    void CompleteSettings(TBollingerSettings& s) const override { s.std = 1.0f; }
};

class TfrmTIbp : public TBollingerPanel<TTiBollingerPositionAnalysis> {
public:
    explicit TfrmTIbp(QWidget* parent = nullptr);
};

// The length and the type list are enabled only while "Draw MA" is checked.
class TfrmTIForceIndex : public TIndicatorPanel<TTIForceIndexAnalysis> {
public:
    explicit TfrmTIForceIndex(QWidget* parent = nullptr);
    void UpdateMAControls();

protected:
    void AfterFilling() override { UpdateMAControls(); }

private:
    QCheckBox* draw_ma_ = nullptr;
    QSpinBox* length_ = nullptr;
    QComboBox* ma_type_ = nullptr;
};
