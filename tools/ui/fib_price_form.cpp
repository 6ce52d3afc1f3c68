#include "tools/ui/fib_price_form.h"

#include "chart/ui/chart_box.h"
#include "shell/base/command_entries.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_host.h"
#include "tools/fib_price_settings.h"
#include "tools/line_tool_factory.h"
#include "tools/ui/color_button.h"
#include "tools/ui/end_of_wave_forms.h"
#include "tools/ui/line_tool_slot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<TfrmFibPrice>& Window() {
    static QPointer<TfrmFibPrice> window;
    return window;
}

}  // namespace

TfrmFibPrice::TfrmFibPrice(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("frmFibPrice");
    setWindowTitle("Fib Price");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);

    auto* colours = new QGridLayout;
    const struct {
        const char* label;
        const char* name;
        TWin95ColorButton** button;
    } colour_rows[] = {{"Ret:", "RetColorButton", &ret_}, {"App:", "AppColorButton", &app_},
                       {"Exp:", "ExpColorButton", &exp_}};
    int row = 0;
    for (const auto& c : colour_rows) {
        colours->addWidget(new QLabel(c.label, this), row, 0);
        *c.button = new TWin95ColorButton(this);
        (*c.button)->setObjectName(c.name);
        (*c.button)->setFixedSize(40, 20);
        colours->addWidget(*c.button, row++, 1);
    }
    outer->addLayout(colours);

    auto* basis = new QHBoxLayout;
    hilo_ = new QRadioButton("H-L", this);
    hilo_->setObjectName("HLRadioButton");
    hilo_->setChecked(true);
    closes_ = new QRadioButton("Closes", this);
    closes_->setObjectName("ClosesRadioButton");
    basis->addWidget(hilo_);
    basis->addWidget(closes_);
    outer->addLayout(basis);
    labels_ = new QCheckBox("Labels on", this);
    labels_->setObjectName("LabelsOnCheckBox");
    show_all_ = new QCheckBox("Show all proj.", this);
    show_all_->setObjectName("ShowAllCheckBox");
    reference_ = new QCheckBox("Show reference lines", this);
    reference_->setObjectName("ReferenceLinesCheckBox");
    for (QCheckBox* box : {labels_, show_all_, reference_}) outer->addWidget(box);

    auto* waves = new QGridLayout;
    waves->setSpacing(1);
    for (size_t i = 0; i < std::size(waves_); ++i) {
        const TWaveTool& tool = WaveTools()[i];
        auto* b = new QToolButton(this);
        b->setText(tool.Name);
        b->setObjectName(QString("%1Button").arg(tool.Name));
        if (tool.Wave == 7) b->setToolTip("Gartley");
        b->setFixedWidth(30);
        const int wave = tool.Wave;
        connect(b, &QToolButton::clicked, this, [this, wave] { StartWaveTool(wave); });
        b->installEventFilter(this);
        waves->addWidget(b, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
        waves_[i] = b;
    }
    outer->addLayout(waves);

    auto* close_button = new QPushButton("Close", this);
    close_button->setObjectName("CloseButton");
    connect(close_button, &QPushButton::clicked, this, [this] {
        ReleaseToolButtons();
        close();
        LineToolSlot().CancelCurrentTool();
    });
    outer->addWidget(close_button);
}

void TfrmFibPrice::ShowEndOfWaveMode(IShellHost& host) {
    host_ = &host;
    LoadSettings();
    if (IMainToolHost* main = MainToolHost())
        move(main->ClientOrigin());
    else if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(QPoint(0, 0)));
    show();
    raise();
}

void TfrmFibPrice::StartCustomPriceProjection(IShellHost& host) {
    LogNotBuiltYet("Custom Price Projection");
    ShowCustomPriceMode(host);
}

void TfrmFibPrice::ShowCustomPriceMode(IShellHost& host) {
    host_ = &host;
    LoadSettings();
}

void TfrmFibPrice::LoadSettings() {
    const TFibPriceSettings s = TFibPriceSettings::Load();
    ret_->SetColor(s.RetColor);
    app_->SetColor(s.AppColor);
    exp_->SetColor(s.ExpColor);
    labels_->setChecked(s.LabelsOn);
    show_all_->setChecked(s.ShowAllProjections);
    reference_->setChecked(s.ShowReferenceLines);
    ReleaseToolButtons();
}

void TfrmFibPrice::SaveSettings() const {
    TFibPriceSettings s;
    s.RetColor = ret_->Color();
    s.AppColor = app_->Color();
    s.ExpColor = exp_->Color();
    s.LabelsOn = labels_->isChecked();
    s.ShowAllProjections = show_all_->isChecked();
    s.ShowReferenceLines = reference_->isChecked();
    s.Save();
}

TWaveToolOptions TfrmFibPrice::WaveOptions() const {
    TWaveToolOptions options;
    options.AppColor = app_->Color();
    options.RetColor = ret_->Color();
    options.HideReached = !show_all_->isChecked();
    options.LabelsOn = labels_->isChecked();
    options.UseCloses = closes_->isChecked();
    return options;
}

QToolButton* TfrmFibPrice::WaveButton(int wave) const {
    for (size_t i = 0; i < std::size(waves_); ++i)
        if (WaveTools()[i].Wave == wave) return waves_[i];
    return nullptr;
}

void TfrmFibPrice::ReleaseToolButtons() {
    for (QToolButton* b : waves_) b->setDown(false);
}

void TfrmFibPrice::closeEvent(QCloseEvent* e) {
    SaveSettings();
    QWidget::closeEvent(e);
}

bool TfrmFibPrice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        for (size_t i = 0; i < std::size(waves_); ++i)
            if (watched == waves_[i] && waves_[i]->isEnabled()) {
                RunEndOfWaveForm(WaveTools()[i].Wave, this);
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

void TfrmFibPrice::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Opened locked by a report, it gives the charts back as it goes.
    if (!e->spontaneous()) LineToolSlot().FibPriceWindowHidden();
}

void TfrmFibPrice::StartWaveTool(int wave) {
    TQvChartBox* box = host_ ? host_->ActiveChartBox() : nullptr;
    if (!box) return;
    const auto kind = static_cast<TLineToolKind>(static_cast<int>(TLineToolKind::kFibWave2) + wave - 2);
    // The window's own tools leave it (and the main window's set buttons) alone.
    LineToolSlot().StartTool(kind, box, TToolStart{kReleaseNone, false, false});
}

TfrmFibPrice* FibPriceWindow() { return Window(); }

TfrmFibPrice* MakeFibPriceWindow(QWidget* owner) {
    if (!Window()) Window() = new TfrmFibPrice(owner);
    return Window();
}

void InstallFibPriceWindow() {
    // "End Of Wave Price": the Fib time and combined buttons raised, set up, the window shown.
    InstallCommandEntry("xcmdFibPrice", [](IShellHost& host) {
        if (IMainToolHost* main = MainToolHost()) main->ReleaseSetButtons(kReleaseFibTime | kReleaseCombined);
        LineToolSlot().SetupForNewTool();
        TQvChartBox* box = host.ActiveChartBox();
        MakeFibPriceWindow(box ? box->window() : nullptr)->ShowEndOfWaveMode(host);
    });
    SetWaveToolOptionsSource([]() -> TWaveToolOptions {
        if (TfrmFibPrice* w = Window(); w && w->isVisible()) return w->WaveOptions();
        return WaveToolOptionsFromDesk();
    });
}
