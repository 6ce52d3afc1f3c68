// set_bar_prices_form.cpp — see set_bar_prices_form.h.
#include "tools/ui/set_bar_prices_form.h"

#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/ui/help.h"
#include "core/ui/number_field.h"
#include "tools/ui/price_edit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 10006;
}

TSetBarPricesForm::TSetBarPricesForm(QWidget* parent, const TBar& bar, const TPriceFormat& format,
                                     std::function<void(const TBar&)> apply)
    : QDialog(parent), bar_(bar), format_(format), apply_(std::move(apply)) {
    setWindowTitle("Set What-If Bar Prices");
    auto* grid = new QGridLayout;
    const char* captions[4] = {"Open", "High", "Low", "Close"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i], this);
        edits_[i] = new TPriceEdit(this);
        edits_[i]->setObjectName(QString(captions[i]) + "Edit");
        label->setBuddy(edits_[i]->WholeField());
        grid->addWidget(label, i, 0);
        grid->addWidget(edits_[i], i, 1);
        const auto field = static_cast<TBarPriceField>(kFieldOpen + i);
        connect(edits_[i], &TPriceEdit::OnChange, this, [this, field] { Apply(field); });
    }
    denominator_label_ = new QLabel(this);
    denominator_label_->setObjectName("DenominatorLabel");
    grid->addWidget(denominator_label_, 4, 1, Qt::AlignRight);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* remove = new QPushButton("Remove Bar", this);
    remove->setObjectName("RemoveBarButton");
    remove->setToolTip("Remove bar and close this dialog");
    auto* help = new QPushButton("Help", this);
    help->setObjectName("HelpButton");
    help->setAutoDefault(false);
    remove->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A price refused for its length is said, and the dialog stays on it.
        if (!CheckNumberFields(this)) return;
        Apply(kFieldRange);   // no price set: the open and close stay
        accept();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        remove_bar_ = true;
        accept();
    });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(remove);
    buttons->addWidget(help);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
}

void TSetBarPricesForm::showEvent(QShowEvent* event) {
    // Coming back from minimized keeps what was typed.
    if (event->spontaneous()) return QDialog::showEvent(event);
    ShowBar();
    // Fractions say what they count in; decimals and whole counts need not.
    denominator_label_->setText("1/" + QString::number(format_.steps));
    denominator_label_->setVisible(!format_.IsDecimal() && format_.steps > 1);
    QDialog::showEvent(event);
}

void TSetBarPricesForm::ShowBar() {
    // Filling the controls is not an edit: nothing is written back.
    filling_ = true;
    const float prices[4] = {bar_.Open, bar_.High, bar_.Low, bar_.Close};
    for (int i = 0; i < 4; ++i) {
        edits_[i]->SetPriceFormat(format_);
        edits_[i]->SetValue(prices[i]);
    }
    filling_ = false;
}

void TSetBarPricesForm::Apply(TBarPriceField kept) {
    if (filling_) return;
    float* prices[4] = {&bar_.Open, &bar_.High, &bar_.Low, &bar_.Close};
    // The prices as they stood when the user turned to this control: the
    // others give way from there only as far as this one asks, and come back
    // when it goes back (typing "126" passes through "1" and "12" on its way).
    if (kept != base_field_ || kept > kFieldClose) {
        for (int i = 0; i < 4; ++i) base_[i] = static_cast<float>(edits_[i]->Value());
        base_field_ = kept;
    }
    for (int i = 0; i < 4; ++i) *prices[i] = base_[i];
    if (kept <= kFieldClose) *prices[kept] = static_cast<float>(edits_[kept]->Value());
    KeepBarWhole(bar_, kept);
    if (apply_) apply_(bar_);
    // The control that changed is still being set, and every price control
    // ignores a setting made meanwhile: the others show what gave way once
    // it is done.
    QMetaObject::invokeMethod(this, [this] { ShowBar(); }, Qt::QueuedConnection);
}

void ShowWhatIfDialog(TChartChildWindow& window) {
    TChart* chart = window.GetChart();
    if (!chart || chart->LastBarIndex() < 1) return;
    chart->AddProvisionalBar();
    window.ShowLastBars();
    window.AfterBarsChanged();
    window.setFocus();
    {
        TSetBarPricesForm form(&window, chart->GetLastBar(), chart->GetPriceFormat(), [&](const TBar& bar) {
            chart->ReplaceLastBar(bar);
            window.AfterBarsChanged();
        });
        form.exec();
        if (form.RemoveBar()) chart->RemoveProvisionalBar();
    }
    window.AfterBarsChanged();
    window.setFocus();
}
