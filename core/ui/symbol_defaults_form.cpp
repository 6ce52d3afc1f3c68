// symbol_defaults_form.cpp — the symbol data dialog.
#include "core/ui/symbol_defaults_form.h"

#include "core/symbol_info_service.h"
#include "core/ui/serial_time_text.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Looks up a symbol's exchange, opening and closing times, price type and long name and shows them
// as selectable text. The constructor builds the widgets and connects them; ShowForSymbol opens
// the dialog modally with a symbol already looked up. That call and the Get Data button both go
// through ShowSymbolInfo, which queries the symbol service and fills the labels. Typing another
// symbol only enables or disables the button, so the labels keep the last lookup until it is
// pressed.
TSymbolDefaultsForm::TSymbolDefaultsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Symbol Data");
    setObjectName("SymbolDefaultsForm");
    auto field = [this](const char* name) {
        auto* l = new QLabel("Unknown", this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    ExchangeText = field("ExchangeText");
    OpenText = field("OpenText");
    CloseText = field("CloseText");
    PriceTypeText = field("PriceTypeText");
    LongNameText = field("LongNameText");
    SymbolEdit = new QLineEdit(this);
    SymbolEdit->setObjectName("SymbolEdit");
    GetDataButton = new QPushButton("Get Data", this);
    GetDataButton->setObjectName("GetDataButton");
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");

    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(new QLabel("Symbol", this));
    symbolRow->addWidget(SymbolEdit, 1);
    symbolRow->addWidget(GetDataButton);
    auto* form = new QFormLayout;
    form->addRow("Exchange", ExchangeText);
    form->addRow("Open", OpenText);
    form->addRow("Close", CloseText);
    form->addRow("Price Type", PriceTypeText);
    form->addRow("Long Name", LongNameText);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->addLayout(symbolRow);
    all->addLayout(form);
    all->addLayout(bottom);
    resize(380, 220);

    auto update = [this] { GetDataButton->setEnabled(!SymbolEdit->text().trimmed().isEmpty()); };
    connect(SymbolEdit, &QLineEdit::textChanged, this, update);
    connect(GetDataButton, &QPushButton::clicked, this, [this] { ShowSymbolInfo(SymbolEdit->text().trimmed()); });
    // Close ends exec() with Accepted, while Esc ends it with Rejected.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Run once by hand because the empty edit has not sent textChanged yet; Get Data thus starts
    // disabled, and a text of blanks alone keeps it so.
    update();
}

int TSymbolDefaultsForm::ShowForSymbol(const QString& symbol) {
    // The form can live on the stack because exec() returns only after it closes. Its labels are
    // filled before that call, so it opens with the data in place.
    TSymbolDefaultsForm form(QApplication::activeWindow());
    form.SymbolEdit->setText(symbol);
    form.ShowSymbolInfo(symbol.trimmed());
    return form.exec();
}

void TSymbolDefaultsForm::ShowSymbolInfo(const QString& symbol) {
    ISymbolInfoService* service = SymbolInfoService();
    // Without a service the labels keep what they had, which is "Unknown" in a new form.
    if (!service) return;
    const std::string s = symbol.toStdString();
    // A time of 0 counts as not known and shows "Unknown" instead of "12:00 am"; 0.5625 shows
    // "1:30 pm".
    auto time = [](double t) { return t == 0 ? QString("Unknown") : TimeOfDayAmPmText(t); };
    ExchangeText->setText(QString::fromStdString(service->GetSymbolExchangeName(s)));
    OpenText->setText(time(service->GetSymbolOpenTime(s)));
    CloseText->setText(time(service->GetSymbolCloseTime(s)));
    PriceTypeText->setText(QString::fromStdString(service->GetSymbolPriceType(s)));
    LongNameText->setText(QString::fromStdString(service->GetSymbolLongName(s)));
}
