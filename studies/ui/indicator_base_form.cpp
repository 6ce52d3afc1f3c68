// indicator_base_form.cpp — see indicator_base_form.h.
#include "studies/ui/indicator_base_form.h"

#include "core/ui/number_field.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/time_study_pane.h"
#include "core/chart.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace indicator_base_form {

void ColourText(QPushButton* button, const QColor& colour) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, colour);
    button->setPalette(p);
}

// "from 2 to 999" of an integer or decimal field.
QString RangeText(QAbstractSpinBox* field) {
    if (auto* i = qobject_cast<QSpinBox*>(field))
        return QString("from %1 to %2").arg(i->minimum()).arg(i->maximum());
    if (auto* d = qobject_cast<QDoubleSpinBox*>(field))
        return QString("from %1 to %2").arg(d->minimum(), 0, 'f', d->decimals()).arg(d->maximum(), 0, 'f', d->decimals());
    return {};
}

}  // namespace indicator_base_form

void TEntryFieldController::Add(QAbstractSpinBox* field, const QString& name) {
    fields_.push_back(field);
    QString plain = name;
    plain.remove('&');
    if (plain.endsWith(':')) plain.chop(1);
    names_.push_back(plain.trimmed());
    SetNumberFieldCaption(field, plain.trimmed());
    // Leaving a field whose text is refused (Tab, a click) reports it once the
    // focus has settled, and the field takes the keyboard back with its text
    // selected, as a refusal leaves a field in every dialog.
    CheckWhenLeft(field, [this, field] {
        if (field->hasAcceptableInput() || ValidateAll()) return;
        if (field->hasFocus()) FocusRefusedField(field);
    });
}

bool TEntryFieldController::ValidateAll() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QAbstractSpinBox* field = fields_[i];
        // A field its check box has disabled counts too: its number is kept
        // with the others.
        if (field->hasAcceptableInput()) continue;
        if (report_) {
            QString problem = NumberFieldProblem(field);
            if (problem.isEmpty()) problem = QString("%1: enter a value %2.").arg(names_[i], indicator_base_form::RangeText(field));
            report_->setText(problem);
            report_->show();
        }
        field->setFocus();
        reporting_ = true;
        return false;
    }
    reporting_ = false;
    if (report_) {
        report_->clear();
        report_->hide();
    }
    return true;
}

TTimeWindowIndicatorBaseForm::TTimeWindowIndicatorBaseForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Base");
    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    indicator_base_form::ColourText(ok, QColor(0x00, 0x80, 0x00));
    indicator_base_form::ColourText(cancel, QColor(0x80, 0x00, 0x00));
    indicator_base_form::ColourText(help, QColor(0x00, 0x00, 0x80));
    connect(ok, &QPushButton::clicked, this, &TTimeWindowIndicatorBaseForm::OkClick);
    // Rejected: the chart window that showed the panel takes back the change.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (help_context_ > 0) ShowHelp(help_context_);
    });
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    buttons_->addWidget(ok);
    buttons_->addWidget(cancel);
    buttons_->addWidget(help);
    report_ = new QLabel(this);
    report_->setObjectName("RangeReportLabel");
    QPalette p = report_->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    report_->setPalette(p);
    // The line keeps its room while it is empty, so that the buttons below
    // stay where the user's next click goes; a long text wraps within it.
    report_->setWordWrap(true);
    QSizePolicy room(QSizePolicy::Ignored, QSizePolicy::Fixed);
    room.setRetainSizeWhenHidden(true);
    report_->setSizePolicy(room);
    report_->setFixedHeight(2 * report_->fontMetrics().lineSpacing());
    report_->hide();
    fields_.SetReportLabel(report_);
}

TTimeWindowIndicatorBaseForm::~TTimeWindowIndicatorBaseForm() {
    // A field whose number was typed but not yet given gives it as it goes
    // with the panel: nothing is rebuilt from a panel being destroyed.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TTimeWindowIndicatorBaseForm::SetControls(QLayout* controls) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(report_);
    layout->addLayout(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TTimeWindowIndicatorBaseForm::AttachToWindow(TChartChildWindow* window, TQvTimeStudyBox* box) {
    window_ = window;
    box_ = box;
    const TChart* chart = box ? box->GetChart() : nullptr;
    bar_count_ = chart ? chart->LastBarIndex() : 0;
}

void TTimeWindowIndicatorBaseForm::ReportField(QWidget* control, const QString& text) {
    report_->setText(text);
    report_->show();
    RefuseNumberField(control, text);  // told as OK tells any refused field
}

bool TTimeWindowIndicatorBaseForm::MayRebuild() {
    if (busy_ || !box_) return false;
    if (!fields_.ValidateAll()) return false;
    return ValidateSettings();
}

void TTimeWindowIndicatorBaseForm::ClearAnalysis() {
    if (box_) box_->SetAnalysis(nullptr);
}

bool TTimeWindowIndicatorBaseForm::FitsInBars(int sum) const {
    if (sum <= bar_count_ - 1) return true;
    ShowSettingsExceedBars();
    return false;
}

void TTimeWindowIndicatorBaseForm::ReplaceAnalysis(const TAnalysisMaker& make) {
    if (!box_) return;
    box_->SetAnalysis(nullptr);
    if (TQvChartBox* chart_box = box_->ChartBox()) box_->SetAnalysis(make(chart_box->View(), *box_));
    box_->Invalidate();
}

void TTimeWindowIndicatorBaseForm::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    QDialog::setVisible(visible);
    // Also a new pane shows its indicator as soon as the panel is up. Built
    // once the panel's window is mapped at its own size: a message about the
    // settings (a short chart) then stands over a whole panel, never over a
    // window still being shown.
    if (showing && isVisible()) ReadChoicesAndRedraw();
}

void TTimeWindowIndicatorBaseForm::closeEvent(QCloseEvent* event) {
    // Nothing saved; the window keeps an existing pane with what was last
    // built and takes away only a pane made for this panel.
    if (isVisible()) done(kIndicatorFormClosedByCloseBox);
    event->accept();
}

void TTimeWindowIndicatorBaseForm::OkClick() {
    // OK refuses a field that holds no number of its range as every dialog
    // does, with a message naming it; the report line then clears.
    if (CheckNumberFields(this) && fields_.ValidateAll() && ValidateForOk()) {
        SaveSettings();
        accept();
    }
    if (window_)
        if (IShellHost* host = window_->Host()) host->UpdateMainCommands();
}
