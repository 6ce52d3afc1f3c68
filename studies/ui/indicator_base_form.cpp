#include "studies/ui/indicator_base_form.h"

#include "chart/ui/time_study_pane.h"
#include "core/chart.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"

#include <QHBoxLayout>
#include <QPushButton>

TTimeWindowIndicatorBaseForm::TTimeWindowIndicatorBaseForm(QWidget* parent) : QDialog(parent) {
    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    connect(ok, &QPushButton::clicked, this, &TTimeWindowIndicatorBaseForm::OkClick);
    connect(cancel, &QPushButton::clicked, this, &TTimeWindowIndicatorBaseForm::CancelClick);
    connect(help, &QPushButton::clicked, this, [this] {
        if (help_context_ > 0) ShowHelp(help_context_);
    });
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(ok);
    buttons_->addWidget(cancel);
    buttons_->addWidget(help);
}

void TTimeWindowIndicatorBaseForm::AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box) {
    window_ = window;
    box_ = box;
    const TChart* chart = box ? box->GetChart() : nullptr;
    bar_count_ = chart ? chart->LastBarIndex() : 0;
}

void TTimeWindowIndicatorBaseForm::OkClick() {
    if (!Validate()) return;
    SaveSettings();
    accept();
    if (box_) box_->Invalidate();
}

void TTimeWindowIndicatorBaseForm::CancelClick() {
    // The chart window that showed the panel closes the pane and what the
    // panel built in it when the panel is rejected.
    box_ = nullptr;
    reject();
}
