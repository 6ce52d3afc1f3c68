#include "studies/ui/maosc_form.h"

#include "chart/ui/chart_box.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/ui/control_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 1060;
constexpr const char* kSection = "MAOSC";

QSpinBox* LengthField(QWidget* parent, const char* name) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(name);
    field->setRange(0, 999);
    return field;
}

TMaOscSettings ReadMaOscSettings() {
    const TQvDeskIni ini;
    TMaOscSettings s;
    s.fast = ini.ReadInteger(kSection, "Fast", 5);
    s.slow = ini.ReadInteger(kSection, "Slow", 34);
    s.signal = ini.ReadInteger(kSection, "Signal", 5);
    s.price_type = ini.ReadInteger(kSection, "PriceType", 0);
    s.ma_type = ini.ReadInteger(kSection, "MovAvType", 1);
    s.draw_signal = ini.ReadBool(kSection, "DrawSignal", false);
    s.ma_lines = ini.ReadBool(kSection, "DrawMAlines", false);
    return s;
}

}  // namespace

TMaOscAnalysisMaker& MaOscAnalysisMaker() {
    static TMaOscAnalysisMaker maker{"Moving Avg Oscillator analysis"};
    return maker;
}

TfrmTImaosc::TfrmTImaosc(QWidget* parent) : TTimeWindowIndicatorBaseForm(parent) {
    setObjectName("frmTImaosc");
    setWindowTitle("Moving Avg Oscillator");
    SetHelpContext(kHelpContext);
    fast_ = LengthField(this, "FastEdit");
    slow_ = LengthField(this, "SlowEdit");
    signal_ = LengthField(this, "SignalEdit");
    price_type_ = new QComboBox(this);
    price_type_->setObjectName("PriceTypeCombo");
    price_type_->addItems({"Close", "HL avg", "HLC avg"});
    ma_type_ = new QComboBox(this);
    ma_type_->setObjectName("MATypeCombo");
    ma_type_->addItems({"Simple", "Exp"});
    draw_signal_ = new QCheckBox("&Signal MA", this);
    draw_signal_->setObjectName("SignalCheckBox");
    ma_lines_ = new QRadioButton("MA lines", this);
    ma_lines_->setObjectName("MALinesRadio");
    histogram_ = new QRadioButton("Histogram", this);
    histogram_->setObjectName("HistogramRadio");

    auto* form = new QFormLayout;
    form->addRow("&Fast MA", fast_);
    form->addRow("Slo&w MA", slow_);
    auto* signal_row = new QHBoxLayout;
    signal_row->addWidget(draw_signal_);
    signal_row->addWidget(signal_);
    form->addRow(signal_row);
    form->addRow("&Price Type", price_type_);
    form->addRow("MA &Type", ma_type_);
    auto* kind = new QHBoxLayout;
    kind->addWidget(ma_lines_);
    kind->addWidget(histogram_);
    form->addRow(kind);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ShowSettings(TMaOscSettings{});

    // Every change shows at once in the pane.
    for (QSpinBox* field : {fast_, slow_, signal_})
        connect(field, &QSpinBox::valueChanged, this, [this] { ReadChoicesAndRedraw(); });
    for (QComboBox* list : {price_type_, ma_type_})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { ReadChoicesAndRedraw(); });
    connect(draw_signal_, &QCheckBox::toggled, this, [this] { ReadChoicesAndRedraw(); });
    connect(histogram_, &QRadioButton::toggled, this, [this] {
        EnableSignal();
        ReadChoicesAndRedraw();
    });
}

void TfrmTImaosc::ShowSettings(const TMaOscSettings& s) {
    const QSignalBlocker blocks[] = {QSignalBlocker(fast_), QSignalBlocker(slow_), QSignalBlocker(signal_),
                                     QSignalBlocker(price_type_), QSignalBlocker(ma_type_),
                                     QSignalBlocker(draw_signal_), QSignalBlocker(histogram_),
                                     QSignalBlocker(ma_lines_)};
    fast_->setValue(s.fast);
    slow_->setValue(s.slow);
    signal_->setValue(s.signal);
    price_type_->setCurrentIndex(s.price_type >= 0 && s.price_type <= 2 ? s.price_type : 0);
    ma_type_->setCurrentIndex(s.ma_type == 0 ? 0 : 1);
    draw_signal_->setChecked(s.draw_signal);
    (s.ma_lines ? ma_lines_ : histogram_)->setChecked(true);
    EnableSignal();
}

void TfrmTImaosc::EnableSignal() {
    const bool histogram = histogram_->isChecked();
    draw_signal_->setEnabled(histogram);
    signal_->setEnabled(histogram);
}

void TfrmTImaosc::AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box) {
    TTimeWindowIndicatorBaseForm::AttachToWindow(window, box);
    TMaOscSettings settings;
    if (const auto* shown = box ? dynamic_cast<const IMaOscAnalysis*>(box->Analysis()) : nullptr) {
        settings = shown->MaOscSettings();
    } else {
        if (box) box->SetAnalysis(nullptr);
        settings = ReadMaOscSettings();
    }
    ShowSettings(settings);
    const QSignalBlocker blocks[] = {QSignalBlocker(fast_), QSignalBlocker(slow_), QSignalBlocker(signal_)};
    for (QSpinBox* field : {fast_, slow_, signal_}) LimitNumericField(BarCount(), field);
}

TMaOscSettings TfrmTImaosc::Settings() const {
    TMaOscSettings s;
    s.fast = fast_->value();
    s.slow = slow_->value();
    s.signal = signal_->value();
    s.price_type = price_type_->currentIndex();
    s.ma_type = ma_type_->currentIndex();
    s.draw_signal = draw_signal_->isChecked();
    s.ma_lines = ma_lines_->isChecked();
    return s;
}

bool TfrmTImaosc::Validate() {
    const TMaOscSettings s = Settings();
    if (s.fast + s.slow + s.signal <= BarCount() - 1) return true;
    ShowMessageBox("Settings exceeds number of bars.");
    return false;
}

void TfrmTImaosc::ReadChoicesAndRedraw() {
    TQvTimeStudyBox* box = Box();
    if (!box || !Validate()) return;
    box->SetAnalysis(nullptr);
    if (TQvChartBox* pane = box->ChartBox())
        box->SetAnalysis(MaOscAnalysisMaker()(pane->View(), *box, Settings()));
    box->Invalidate();
}

void TfrmTImaosc::SaveSettings() {
    const TMaOscSettings s = Settings();
    const TQvDeskIni ini;
    ini.WriteInteger(kSection, "Fast", s.fast);
    ini.WriteInteger(kSection, "Slow", s.slow);
    ini.WriteInteger(kSection, "Signal", s.signal);
    ini.WriteInteger(kSection, "PriceType", s.price_type);
    ini.WriteInteger(kSection, "MovAvType", s.ma_type);
    ini.WriteBool(kSection, "DrawSignal", s.draw_signal);
    ini.WriteBool(kSection, "DrawMAlines", s.ma_lines);
}

std::unique_ptr<TfrmTImaosc> MakeMaOscPanel(TChartChildWindow* window, TQvTimeStudyBox& box, QWidget* owner) {
    auto panel = std::make_unique<TfrmTImaosc>(owner);
    panel->AttachToWindow(window, &box);
    return panel;
}
