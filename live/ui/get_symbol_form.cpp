// get_symbol_form.cpp — see get_symbol_form.h.
#include "live/ui/get_symbol_form.h"

#include "core/ui/ini_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks the user for one symbol, typed or picked from the stored history. The constructor fills the
// combo box and blanks it again, UpdateOk then follows each change of the text, and Ask runs the
// form and hands the text back. Nothing is added to the history here.
TGetSymbolForm::TGetSymbolForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Symbol");
    setObjectName("GetSymbolForm");
    SymbolCombo = new QComboBox(this);
    SymbolCombo->setObjectName("SymbolCombo");
    SymbolCombo->setEditable(true);
    SymbolCombo->setInsertPolicy(QComboBox::NoInsert);
    LoadComboFromIni("Symbols", SymbolCombo);
    // Filling the box may leave an entry chosen, so choice and text are both cleared and the
    // prompt starts empty.
    SymbolCombo->setCurrentIndex(-1);
    SymbolCombo->setEditText({});
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SymbolCombo);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SymbolCombo, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    // The box was blanked before the signal was connected, so OK has to be disabled by a direct
    // call.
    UpdateOk();
}

void TGetSymbolForm::UpdateOk() { OKButton->setEnabled(!SymbolCombo->currentText().trimmed().isEmpty()); }

bool TGetSymbolForm::Ask(QWidget* parent, std::string& symbol) {
    TGetSymbolForm form(parent);
    // On cancel the caller's symbol keeps its value.
    if (form.exec() != QDialog::Accepted) return false;
    symbol = form.SymbolCombo->currentText().toStdString();
    return true;
}
