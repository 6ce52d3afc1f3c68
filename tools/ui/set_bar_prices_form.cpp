// set_bar_prices_form.cpp — see set_bar_prices_form.h.
#include "tools/ui/set_bar_prices_form.h"

#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/ui/help.h"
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

TSetBarPricesForm::TSetBarPricesForm(QWidget* parent, const TBar& bar, int denominator,
                                     std::function<void(const TBar&)> apply)
    : QDialog(parent), bar_(bar), denominator_(denominator), apply_(std::move(apply)) {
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
        connect(edits_[i], &TPriceEdit::OnChange, this, &TSetBarPricesForm::Apply);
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
        Apply();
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
    // Filling the controls is not an edit: nothing is written back.
    filling_ = true;
    const float prices[4] = {bar_.Open, bar_.High, bar_.Low, bar_.Close};
    for (int i = 0; i < 4; ++i) {
        edits_[i]->SetDenominator(denominator_);
        edits_[i]->SetValue(prices[i]);
    }
    denominator_label_->setText("1/" + QString::number(denominator_));
    denominator_label_->setVisible(denominator_ % 10 != 0);
    filling_ = false;
    QDialog::showEvent(event);
}

void TSetBarPricesForm::Apply() {
    if (filling_) return;
    bar_.Open = static_cast<float>(edits_[0]->Value());
    bar_.High = static_cast<float>(edits_[1]->Value());
    bar_.Low = static_cast<float>(edits_[2]->Value());
    bar_.Close = static_cast<float>(edits_[3]->Value());
    if (apply_) apply_(bar_);
}

void ShowWhatIfDialog(TChartChildWindow& window) {
    TChart* chart = window.GetChart();
    if (!chart || chart->LastBarIndex() < 1) return;
    chart->AddProvisionalBar();
    window.ShowLastBars();
    window.AfterBarsChanged();
    window.setFocus();
    {
        TSetBarPricesForm form(&window, chart->GetLastBar(), chart->GetPriceScale(), [&](const TBar& bar) {
            chart->ReplaceLastBar(bar);
            window.AfterBarsChanged();
        });
        form.exec();
        if (form.RemoveBar()) chart->RemoveProvisionalBar();
    }
    window.AfterBarsChanged();
    window.setFocus();
}
