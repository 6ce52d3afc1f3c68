// ib_contract_form.h — "IB Contract": the user describes the broker contract
// of a new live chart: the symbol (with the symbol history of QV.INI
// [Symbols]), the bar size and the time period offered with it, trading hours
// only, and the security type's page. "Ok" builds the contract.
#pragma once
#include "live/ib_connection.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

class TIBcontractForm : public QDialog {
    Q_OBJECT
public:
    explicit TIBcontractForm(QWidget* parent = nullptr);

    // Shows the dialog modally over `contract`; true with the contract built on "Ok".
    static bool Edit(QWidget* parent, TIBContract& contract);

    // The contract of the controls, built over `contract`.
    void BuildContract(TIBContract& contract) const;

    QComboBox* SymbolCombo = nullptr;
    QComboBox* BarIntervalCombo = nullptr;
    QComboBox* TimePeriodCombo = nullptr;
    QCheckBox* TradingHoursCheck = nullptr;
    QTabWidget* SecurityPages = nullptr;
    // Stock
    QComboBox* ExchangeCombo = nullptr;
    QComboBox* PrimaryExchangeCombo = nullptr;
    QComboBox* CurrencyCombo = nullptr;
    // Option
    QComboBox* MonthCombo = nullptr;
    QComboBox* YearCombo = nullptr;
    // Cash
    QComboBox* CashCurrencyCombo = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The page indexes of SecurityPages.
    enum Page { kStock, kOption, kFuture, kIndex, kFop, kCash, kBag };

private:
    void FillDurations();
    void UpdateOk();
    void ShowSymbolMenu(const QPoint& at);
    void EditSymbols();
    void ReloadSymbols();
};

// Installs the broker's connection (InstallIBConnection), the event loop as
// the place the workstation client's events are delivered, and the live-data
// entry of the "IB Contract" dialog.
void InstallInteractiveBrokers();
