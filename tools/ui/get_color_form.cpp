/*
 * Wraps one colour button in a modal dialog; the button itself holds the value, so the form keeps
 * no copy of it. RunGetColorForm puts the starting colour into the button, waits for the dialog to
 * end and reads the button back on OK. InstallObjectColorPrompt stores that function in
 * ObjectColorPrompt, so its caller needs no knowledge of this form.
 */
#include "tools/ui/get_color_form.h"

#include "chart/ui/object_color_prompt.h"
#include "core/ui/control_helpers.h"
#include "tools/ui/color_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGetColorForm::TGetColorForm(QWidget* parent) : QDialog(parent) {
    setObjectName("GetColorForm");
    setWindowTitle("Color");
    auto* label = new QLabel("Color", this);
    color_button_ = new TWin95ColorButton(this);
    color_button_->setObjectName("ColorButton");
    color_button_->setFixedSize(46, 24);
    label->setBuddy(color_button_);
    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(color_button_);
    row->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    color_button_->setFocus();
}

int32_t TGetColorForm::GetColor() const { return color_button_->Color(); }

void TGetColorForm::SetColor(int32_t color) { color_button_->SetColor(color); }

std::optional<int32_t> RunGetColorForm(QWidget* owner, int32_t color) {
    TGetColorForm form(owner);
    form.SetColor(color);
    // Cancel and Escape both reject the dialog, and the caller then gets nullopt, which stays
    // distinct from an accepted colour of 0.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.GetColor();
}

void InstallObjectColorPrompt() { ObjectColorPrompt().Fill(&RunGetColorForm); }
