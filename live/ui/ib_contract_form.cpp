// ib_contract_form.cpp — see ib_contract_form.h.
#include "live/ui/ib_contract_form.h"

#include "core/text_utils.h"
#include "core/ui/ini_controls.h"
#include "live/live_data_services.h"
#include "live/tws_socket_client.h"
#include "live/ui/edit_list_base_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ib_contract_form_detail {

// NoInsert keeps Enter in an editable box from adding the typed text to its entries.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    return combo;
}

QStringList ToStringList(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items) list << QString::fromStdString(item);
    return list;
}

// The position matters: BuildContract turns indexes 0 to 11 into months 1 to 12, while "All" at
// index 12 stands for no single month.
const QStringList& MonthNames() {
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
                                       "Aug", "Sep", "Oct", "Nov", "Dec", "All"};
    return months;
}

}  // namespace ib_contract_form_detail

// The choices on the form are turned into a contract only by BuildContract, after OK. Until then
// the signals connected at the end keep two things in step: the time periods follow the bar
// interval, and OK follows the fields that must be filled. The order of construction matters,
// because filling the periods already calls UpdateOk, which counts on OkButton being null until it
// is made.
TIBcontractForm::TIBcontractForm(QWidget* parent) : QDialog(parent) {
    using ib_contract_form_detail::MakeCombo;
    setWindowTitle("IB Contract");
    setObjectName("IBcontractForm");

    SymbolCombo = MakeCombo(this, "SymbolCombo", {}, true);
    SymbolCombo->setContextMenuPolicy(Qt::CustomContextMenu);
    ReloadSymbols();
    // The history serves as a pick list only; the form opens with no symbol, so OK starts
    // disabled.
    SymbolCombo->setCurrentIndex(-1);
    SymbolCombo->setEditText({});

    std::vector<std::string> sizes;
    IBBarsizes().FillBarSizes(sizes);
    BarIntervalCombo = MakeCombo(this, "BarIntervalCombo", ib_contract_form_detail::ToStringList(sizes), false);
    // Chosen before the periods are filled, since those depend on the bar size. In a box that is
    // not editable this picks the matching entry and does nothing if there is none.
    BarIntervalCombo->setCurrentText("1 hour");
    TimePeriodCombo = MakeCombo(this, "TimePeriodCombo", {}, false);
    FillDurations();
    TradingHoursCheck = new QCheckBox("Trading Hours Only", this);
    TradingHoursCheck->setObjectName("TradingHoursCheck");

    SecurityPages = new QTabWidget(this);
    SecurityPages->setObjectName("SecurityPages");
    SecurityPages->setUsesScrollButtons(false);   // all seven pages in sight
    auto* stock = new QWidget;
    ExchangeCombo = MakeCombo(stock, "ExchangeCombo", {"SMART"}, true);
    PrimaryExchangeCombo = MakeCombo(stock, "PrimaryExchangeCombo", {"ISLAND"}, true);
    CurrencyCombo = MakeCombo(stock, "CurrencyCombo", {"USD", "JPY", "GBP"}, false);
    auto* stock_layout = new QFormLayout(stock);
    stock_layout->addRow("Exchange", ExchangeCombo);
    stock_layout->addRow("Primary Exchange", PrimaryExchangeCombo);
    stock_layout->addRow("Currency", CurrencyCombo);

    auto* option = new QWidget;
    MonthCombo = MakeCombo(option, "MonthCombo", ib_contract_form_detail::MonthNames(), false);
    // Month and year start without a choice, so an option cannot be confirmed with an expiry the
    // user never picked.
    MonthCombo->setCurrentIndex(-1);
    // The current year and the next two are offered: opened in 2030, the box lists 2030, 2031 and
    // 2032. The date is read once, when the form is built.
    const int year = QDate::currentDate().year();
    YearCombo = MakeCombo(option, "YearCombo",
                          {QString::number(year), QString::number(year + 1), QString::number(year + 2)}, false);
    YearCombo->setCurrentIndex(-1);
    auto* option_layout = new QFormLayout(option);
    option_layout->addRow("Expiry Month", MonthCombo);
    option_layout->addRow("Year", YearCombo);

    auto* cash = new QWidget;
    CashCurrencyCombo = MakeCombo(cash, "CashCurrencyCombo", {"USD", "JPY", "GBP"}, false);
    auto* cash_layout = new QFormLayout(cash);
    cash_layout->addRow("Currency", CashCurrencyCombo);

    // The order of the tabs has to agree with kStock, kOption and kCash, which UpdateOk and
    // BuildContract compare with the tab index. The blank pages hold their places, so leaving one
    // out would shift Cash.
    SecurityPages->addTab(stock, "Stock");
    SecurityPages->addTab(option, "Option");
    SecurityPages->addTab(new QWidget, "Future");
    SecurityPages->addTab(new QWidget, "Index");
    SecurityPages->addTab(new QWidget, "FOP");
    SecurityPages->addTab(cash, "Cash");
    SecurityPages->addTab(new QWidget, "Bag");

    OkButton = new QPushButton("Ok", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");

    auto* fields = new QFormLayout;
    fields->addRow("Symbol", SymbolCombo);
    fields->addRow("Bar Interval", BarIntervalCombo);
    fields->addRow("Time Period", TimePeriodCombo);
    fields->addRow("", TradingHoursCheck);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(SecurityPages);
    layout->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SymbolCombo, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    connect(SymbolCombo, &QWidget::customContextMenuRequested, this, &TIBcontractForm::ShowSymbolMenu);
    // The line edit inside an editable combo box receives the right click on the text and has a
    // menu of its own, so it needs the same policy and connection as the box around it.
    SymbolCombo->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SymbolCombo->lineEdit(), &QWidget::customContextMenuRequested, this, &TIBcontractForm::ShowSymbolMenu);
    connect(BarIntervalCombo, &QComboBox::currentIndexChanged, this, [this] { FillDurations(); });
    connect(TimePeriodCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(SecurityPages, &QTabWidget::currentChanged, this, [this] { UpdateOk(); });
    connect(MonthCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(YearCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    // The earlier call from FillDurations returned at once because the button did not exist yet,
    // so this one sets its first state.
    UpdateOk();
}

void TIBcontractForm::FillDurations() {
    // The period chosen stays chosen when the new bar size offers it too.
    const QString previous = TimePeriodCombo->currentText();
    std::vector<std::string> durations;
    IBBarsizes().FillDurations(durations, BarIntervalCombo->currentText().toStdString());
    // Clearing and refilling would send an index change for states in between. Blocked, the box
    // stays quiet and UpdateOk is called once at the end.
    const QSignalBlocker block(TimePeriodCombo);
    TimePeriodCombo->clear();
    TimePeriodCombo->addItems(ib_contract_form_detail::ToStringList(durations));
    // findText gives -1 for a period the new bar size does not offer, which leaves the box without
    // a choice and OK disabled until the user picks one. The first fill ends the same way, as
    // there is no earlier period to find.
    TimePeriodCombo->setCurrentIndex(TimePeriodCombo->findText(previous));
    UpdateOk();
}

// A symbol of only spaces does not count. Month and year are required on the Option page alone,
// where "All" is as good a choice as a single month.
void TIBcontractForm::UpdateOk() {
    if (!OkButton) return;   // still being built
    bool ok = !SymbolCombo->currentText().trimmed().isEmpty() && !TimePeriodCombo->currentText().isEmpty();
    if (SecurityPages->currentIndex() == kOption)
        ok = ok && MonthCombo->currentIndex() >= 0 && YearCombo->currentIndex() >= 0;
    OkButton->setEnabled(ok);
}

void TIBcontractForm::ReloadSymbols() {
    // Loading the list can replace the text in the edit field, so what the user typed is saved
    // first and put back afterwards.
    const QString text = SymbolCombo->currentText();
    LoadComboFromIni("Symbols", SymbolCombo);
    SymbolCombo->setEditText(text);
}

void TIBcontractForm::ShowSymbolMenu(const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName("SymbolMenu");
    QAction* sorted = menu.addAction("Sorted");
    sorted->setCheckable(true);
    sorted->setChecked(IsComboSorted(SymbolCombo));
    // Goes by the state of the combo box, not by the check mark, and flips it. The result is saved
    // at once, so it stays even if the form is then cancelled.
    connect(sorted, &QAction::triggered, this, [this] {
        SetComboSorted(SymbolCombo, !IsComboSorted(SymbolCombo));
        SaveComboToIni("Symbols", SymbolCombo);
    });
    connect(menu.addAction("Edit Symbols"), &QAction::triggered, this, &TIBcontractForm::EditSymbols);
    // exec() waits for the choice, so the menu can live on the stack and its actions run before it
    // goes.
    menu.exec(SymbolCombo->mapToGlobal(at));
}

void TIBcontractForm::EditSymbols() {
    TEditListBaseForm::EditSymbolHistory(this);
    // The editor is modal, so the list is read again only after it has closed and an OK there has
    // been saved.
    ReloadSymbols();
}

// Fills the caller's contract from the form. The fields common to all pages are set before and
// after the switch; the page in front decides the rest.
void TIBcontractForm::BuildContract(TIBContract& contract) const {
    contract.bar_size = BarIntervalCombo->currentText().toStdString();
    contract.duration = TimePeriodCombo->currentText().toStdString();
    // Trimmed like the test in UpdateOk. Edit puts this same text into the history, so stray
    // spaces do not make a second entry there.
    contract.symbol = Trim(SymbolCombo->currentText().toStdString());
    contract.regular_hours_only = TradingHoursCheck->isChecked() ? 1 : 0;
    contract.what_to_show = "MIDPOINT";
    switch (SecurityPages->currentIndex()) {
    case kStock:
        contract.security_type = "STK";
        contract.expiry.clear();
        contract.exchange = ExchangeCombo->currentText().toStdString();
        contract.primary_exchange = PrimaryExchangeCombo->currentText().toStdString();
        contract.currency = CurrencyCombo->currentText().toStdString();
        break;
    case kOption: {
        contract.security_type = "OPT";
        std::string expiry = YearCombo->currentText().toStdString();
        const int month = MonthCombo->currentIndex();
        // The expiry is the year followed by a two-digit month: 2030 with "Mar", index 2, gives
        // "203003". With "All", index 12, the condition fails and the expiry stays "2030".
        if (month >= 0 && month < 12) expiry += QString::asprintf("%02d", month + 1).toStdString();
        contract.expiry = expiry;
        contract.exchange = "IDEALPRO";
        contract.primary_exchange.clear();
        contract.currency.clear();
        break;
    }
    case kCash:
        contract.security_type = "CASH";
        contract.exchange = "IDEALPRO";
        contract.currency = CashCurrencyCombo->currentText().toStdString();
        break;
    default:
        break;
    }
    // The form has no fields for these, so values left from an earlier use of the contract are
    // cleared.
    contract.strike = 0;
    contract.right.clear();
    contract.multiplier.clear();
    contract.local_symbol.clear();
    contract.include_expired = 0;
}

bool TIBcontractForm::Edit(QWidget* parent, TIBContract& contract) {
    TIBcontractForm form(parent);
    // On cancel the method returns before the contract or the symbol history is touched.
    if (form.exec() != QDialog::Accepted) return false;
    form.BuildContract(contract);
    AddToIniList("Symbols", contract.symbol);
    return true;
}

void InstallInteractiveBrokers() {
    // The workstation client's reader thread hands its events to the event loop.
    SetTwsMainThreadPoster([](std::function<void()> run) {
        // Without an application object there is no event loop to run the call, and it is dropped.
        // Otherwise the queued connection runs it later on the application's thread, even when it
        // was posted from that thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(run), Qt::QueuedConnection);
    });
    // Comes after the poster is set, so that the way to the main thread is in place before the
    // connection is installed.
    InstallIBConnection();
    LiveDataServices().edit_ib_contract = []() -> std::shared_ptr<TBrokerContract> {
        auto contract = std::make_shared<TBrokerContract>();
        // A null result tells the caller that the user cancelled. The active window becomes the
        // parent; if there is none, the form opens without one.
        if (!TIBcontractForm::Edit(QApplication::activeWindow(), *contract)) return nullptr;
        return contract;
    };
}
