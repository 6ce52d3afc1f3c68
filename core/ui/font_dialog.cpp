// font_dialog.cpp — see font_dialog.h.
#include "core/ui/font_dialog.h"

#include "core/ui/color_combo.h"
#include "core/ui/control_helpers.h"
#include "core/ui/ini_controls.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// Builds the font dialog and keeps its sample in step with the controls. The starting font is
// loaded into the controls first, then the layouts are made, and the change signals are connected
// last. From then on the controls are the only state: Choice reads them afresh, both for each
// redraw of the sample and for the final result. ChooseFont runs the dialog modally and copies
// that result to the caller only after it was accepted.
TFontDialog::TFontDialog(const TFontChoice& start, QWidget* parent, int min_size, int max_size)
    : QDialog(parent),
      family_(new QFontComboBox(this)),
      size_(new TIntSpinBox(this)),
      bold_(new QCheckBox("Bold", this)),
      italic_(new QCheckBox("Italic", this)),
      strike_out_(new QCheckBox("Strikeout", this)),
      underline_(new QCheckBox("Underline", this)),
      color_(new TColorCombo(this)),
      sample_(new QLabel("AaBbYyZz", this)) {
    setObjectName("FontDialog");
    setWindowTitle("Font");
    family_->setObjectName("FontFamilyCombo");
    size_->setObjectName("FontSizeEdit");
    bold_->setObjectName("BoldCheck");
    italic_->setObjectName("ItalicCheck");
    strike_out_->setObjectName("StrikeOutCheck");
    underline_->setObjectName("UnderlineCheck");
    color_->setObjectName("FontColorCombo");
    sample_->setObjectName("SampleLabel");

    const QFont& f = start.font;
    family_->setCurrentFont(f);
    // A font given in pixels has no point size of its own; take what it shows as.
    const int start_size = f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
    // A stored size beyond the usual range is offered as it is, not cut down
    // behind the user's back when only the colour changes.
    size_->setRange(std::min(min_size, start_size), std::max(max_size, start_size));
    // The range must be set before the value, because a spin box cuts a value down to its current
    // range. With limits 1 to 72 and a stored size of 96 the range becomes 1 to 96, and 96
    // survives.
    size_->setValue(start_size);
    bold_->setChecked(f.bold());
    italic_->setChecked(f.italic());
    strike_out_->setChecked(f.strikeOut());
    underline_->setChecked(f.underline());
    color_->SetSelectedColor(start.color);

    auto* font_form = new QFormLayout;
    font_form->addRow("Font:", family_);
    font_form->addRow("Size:", size_);
    auto* style = new QHBoxLayout;
    style->addWidget(bold_);
    style->addWidget(italic_);
    style->addStretch();
    font_form->addRow("Font style:", style);

    auto* effects = new QGroupBox("Effects", this);
    effects->setObjectName("EffectsGroup");
    auto* effects_layout = new QFormLayout(effects);
    effects_layout->addRow(strike_out_);
    effects_layout->addRow(underline_);
    effects_layout->addRow("Color:", color_);

    auto* sample_box = new QGroupBox("Sample", this);
    auto* sample_layout = new QVBoxLayout(sample_box);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(160, 48);
    sample_layout->addWidget(sample_);

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    // The stretch factor gives the sample box the spare width when the dialog is widened.
    lower->addWidget(sample_box, 1);

    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    // OK goes through AcceptWhenNumbersRead instead of straight to accept(), as the size is a
    // typed number field.
    connect(ok, &QPushButton::clicked, this, [this] { AcceptWhenNumbersRead(this); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(font_form);
    layout->addLayout(lower);
    layout->addLayout(buttons);

    // Connected only now, so that loading the starting values above does not redraw the sample
    // from half-set controls.
    connect(family_, &QFontComboBox::currentFontChanged, this, &TFontDialog::UpdateSample);
    connect(size_, &QSpinBox::valueChanged, this, &TFontDialog::UpdateSample);
    for (QCheckBox* c : {bold_, italic_, strike_out_, underline_})
        connect(c, &QCheckBox::toggled, this, &TFontDialog::UpdateSample);
    connect(color_, &TColorCombo::ColorChanged, this, &TFontDialog::UpdateSample);
    // No signal has reached the sample yet, so the first drawing is asked for here.
    UpdateSample();
}

// Starts from the font of the family box and overwrites size, style and effects from the other
// controls. The size is set in points, so a font that came in with a pixel size leaves with a
// point size. The weight is set through the Bold box, so it comes out as either normal or bold.
TFontChoice TFontDialog::Choice() const {
    TFontChoice choice;
    choice.font = family_->currentFont();
    choice.font.setPointSize(size_->value());
    choice.font.setBold(bold_->isChecked());
    choice.font.setItalic(italic_->isChecked());
    choice.font.setStrikeOut(strike_out_->isChecked());
    choice.font.setUnderline(underline_->isChecked());
    choice.color = color_->SelectedColor();
    return choice;
}

void TFontDialog::UpdateSample() {
    const TFontChoice choice = Choice();
    sample_->setFont(choice.font);
    QPalette p = sample_->palette();
    // A label draws its text in the WindowText role. The Windows colour integer holds blue in the
    // high byte and red in the low one, so it is converted before use.
    p.setColor(QPalette::WindowText, ColorFromWindows(choice.color));
    sample_->setPalette(p);
}

bool ChooseFont(TFontChoice& choice, QWidget* parent, int min_size, int max_size) {
    TFontDialog dialog(choice, parent, min_size, max_size);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog works on its own controls and not on the caller's object, so returning early on
    // Cancel leaves `choice` untouched.
    choice = dialog.Choice();
    return true;
}
