// workspace_builder_base.cpp — see workspace_builder_base.h.
#include "live/ui/workspace_builder_base.h"

#include "core/folders.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "live/ui/live_option_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace workspace_builder_base {

// The hourglass for the life of the scope.
struct TWaitCursorScope {
    // Provides the lower half of a workspace builder dialog: the destination folder, an optional
    // template and the build itself. A derived form lays out its own rows, adds these with
    // AddCommonRows and calls UpdateBuildButton when its rows change. Build then runs the derived
    // BuildAll under a wait cursor, reports the outcome and, on success, has the form clear its
    // rows.
    TWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy would
    // restore a second time.
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;
};

}  // namespace workspace_builder_base

TWorkspaceBuilderForm::TWorkspaceBuilderForm(QWidget* parent, std::function<std::string()> choose_group)
    : QDialog(parent), choose_group_(std::move(choose_group)) {}

void TWorkspaceBuilderForm::AddCommonRows(QVBoxLayout* layout) {
    auto* group_row = new QHBoxLayout;
    QPushButton* select = MakeDialogButton(this, "Select Group...", "SelectGroupButton");
    group_label_ = new QLabel;
    group_label_->setObjectName("GroupLabel");
    group_row->addWidget(select);
    group_row->addWidget(group_label_, 1);
    layout->addLayout(group_row);
    connect(select, &QPushButton::clicked, this, [this] { SelectGroup(); });

    use_template_ = new QCheckBox("Use an indicator template");
    use_template_->setObjectName("UseTemplateCheckBox");
    templates_ = new QListWidget;
    templates_->setObjectName("TemplateFileList");
    templates_->setMaximumHeight(90);
    for (const std::string& name : TemplateFileNames()) templates_->addItem(QString::fromStdString(name));
    // With no template files the box can't be ticked, and TemplateFile stays empty.
    use_template_->setEnabled(templates_->count() > 0);
    templates_->setEnabled(false);
    connect(use_template_, &QCheckBox::toggled, this, [this](bool on) {
        templates_->setEnabled(on);
        // Ticking the box selects the first template if none is current, so TemplateFile has an
        // item to name. An earlier selection is kept.
        if (on && templates_->currentRow() < 0 && templates_->count() > 0) templates_->setCurrentRow(0);
    });
    layout->addWidget(use_template_);
    layout->addWidget(templates_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    build_ = MakeDialogButton(this, "Build", "BuildButton");
    QPushButton* close = MakeDialogButton(this, "Close", "CloseButton");
    buttons->addWidget(build_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(build_, &QPushButton::clicked, this, [this] { Build(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // group_ is still empty before the first choice, so Build starts disabled and HasRows is not
    // even called.
    UpdateBuildButton();
}

std::string TWorkspaceBuilderForm::TemplateFile() const {
    if (!use_template_ || !use_template_->isChecked() || !templates_->currentItem()) return {};
    return GetTemplatesFolder() + "/" + templates_->currentItem()->text().toStdString();
}

// build_ is null until AddCommonRows has run; a derived form may call this earlier without effect.
void TWorkspaceBuilderForm::UpdateBuildButton() {
    if (build_) build_->setEnabled(!group_.empty() && HasRows());
}

void TWorkspaceBuilderForm::SelectGroup() {
    if (!choose_group_) return;
    const std::string chosen = choose_group_();
    // An empty answer keeps the group chosen before.
    if (chosen.empty()) return;
    group_ = chosen;
    std::string shown = std::filesystem::path(chosen).filename().string();
    // A path that ends in a separator has an empty file name: "Groups/Daily/" gives "", its parent
    // is "Groups/Daily", and "Daily" is shown.
    if (shown.empty()) shown = std::filesystem::path(chosen).parent_path().filename().string();
    group_label_->setText(QString::fromStdString(shown));
    group_label_->setToolTip(QString::fromStdString(chosen));
    UpdateBuildButton();
}

void TWorkspaceBuilderForm::Build() {
    if (!build_->isEnabled()) return;
    bool ok = false;
    std::string failure;
    {
        // The inner scope restores the cursor before a message appears, also when BuildAll throws.
        workspace_builder_base::TWaitCursorScope busy;
        ok = BuildAll(failure);
    }
    if (!ok) {
        std::string message = "An error occurred in one or more workspaces.";
        if (!failure.empty()) message += std::string(kLineBreak) + failure;
        CurrentPrompt().ShowMessage(message, "");
        // The rows stay after a failure, so the user can build again without entering them anew.
        return;
    }
    CurrentPrompt().ShowMessage("Your workspaces have been saved.", "");
    // Clearing comes before the update, which then asks HasRows about the emptied form. The group
    // stays chosen.
    ClearRows();
    UpdateBuildButton();
}
