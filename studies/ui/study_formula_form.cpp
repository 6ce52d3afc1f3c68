// study_formula_form.cpp — the "My Alerts" dialog of the formula study.
#include "studies/ui/study_formula_form.h"

#include "core/log.h"
#include "core/ui/help.h"
#include "studies/formula_list.h"
#include "studies/ui/edit_formula_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TGetStudyFormulaForm::TGetStudyFormulaForm(const std::string& clause_text, const std::string& formula_text,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName("GetStudyFormulaForm");
    setWindowTitle("My Alerts");
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Group"), 0, 0);
    lists->addWidget(new QLabel("Alert"), 0, 1);
    groups_ = new QListWidget;
    groups_->setObjectName("GroupListBox");
    alerts_ = new QListWidget;
    alerts_->setObjectName("AlertsListBox");
    lists->addWidget(groups_, 1, 0);
    lists->addWidget(alerts_, 1, 1);
    lists->setColumnStretch(1, 2);
    layout->addLayout(lists, 1);

    auto* token_panel = new QFrame;
    token_panel->setObjectName("TokenPanel");
    token_panel->setFrameShape(QFrame::StyledPanel);
    auto* token_layout = new QVBoxLayout(token_panel);
    token_layout->setContentsMargins(2, 2, 2, 2);
    frame_ = new TEditFormulaFrame(token_panel);
    frame_->setObjectName("EditFormulaFrame");
    token_layout->addWidget(frame_);
    token_panel->setMinimumHeight(44);
    layout->addWidget(token_panel);

    auto* buttons = new QHBoxLayout;
    auto* syntax = new QPushButton("Syntax");
    syntax->setObjectName("SyntaxHelpButton");
    buttons->addWidget(syntax);
    buttons->addStretch();
    auto* ok = new QPushButton("OK");
    ok->setObjectName("cmdOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cmdCancel");
    auto* help = new QPushButton("Help");
    help->setObjectName("cmdHelp");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    resize(520, 320);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    connect(syntax, &QPushButton::clicked, this, [] { ShowHelp(kSyntaxHelpContext); });
    connect(groups_, &QListWidget::currentRowChanged, this, [this] { GroupListBoxClick(); });
    connect(alerts_, &QListWidget::currentRowChanged, this, [this] { AlertsListBoxClick(); });

    FormCreate();
    if (!clause_text.empty() || !formula_text.empty()) ShowClauses(clause_text, formula_text);
}

TGetStudyFormulaForm::~TGetStudyFormulaForm() = default;

void TGetStudyFormulaForm::FormCreate() {
    formulas_ = TFormulaList::Create(kMyAlertsFile);
    std::vector<std::string> groups;
    formulas_->GetGroups(groups);
    for (const std::string& g : groups) groups_->addItem(QString::fromStdString(g));
}

void TGetStudyFormulaForm::GroupListBoxClick() {
    const QSignalBlocker block(alerts_);
    alerts_->clear();
    if (!groups_->currentItem()) return;
    TFormulaCaptions captions;
    formulas_->GetGroupFormulas(captions, groups_->currentItem()->text().toStdString());
    for (const auto& [caption, index] : captions) {
        auto* item = new QListWidgetItem(QString::fromStdString(caption), alerts_);
        item->setData(Qt::UserRole, index);
    }
}

void TGetStudyFormulaForm::AlertsListBoxClick() {
    if (!alerts_->currentItem()) return;
    ShowClauses(formulas_->GetSyntaxFormula(alerts_->currentItem()->data(Qt::UserRole).toInt()), {});
}

void TGetStudyFormulaForm::ShowClauses(const std::string& clause_text, const std::string& formula_text) {
    const std::string reason = frame_->ShowCondition({clause_text, formula_text, {}});
    if (!reason.empty()) Log().LogWarning("A formula of My Alerts cannot be shown: " + reason);
}

std::string TGetStudyFormulaForm::ClauseText() const { return frame_->GetClauseText(); }

std::string TGetStudyFormulaForm::FormulaText() const {
    try {
        return frame_->GetFormulaText();
    } catch (const std::exception&) {
        return {};
    }
}
