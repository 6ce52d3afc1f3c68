// ib_contract_steps.h — "IB Contract" filled in as a user does once it is
// up: the symbol typed, the bar interval, the time period and the security
// page chosen, then "Ok". Any other window up instead is closed.
#pragma once
#include "core/ui/tests/qt_test_support.h"
#include "live/ui/ib_contract_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <string>

struct TIbContractAnswer {
    std::string symbol;
    const char* interval = nullptr;  // as the list shows it; none keeps the dialog's
    const char* period = nullptr;    // likewise
    int page = TIBcontractForm::kStock;
    bool clear_symbol = true;        // the last symbol may be offered
};

// Answers the next modal window: `answer` given to "IB Contract"; `seen`
// tells whether it came.
inline void FillIbContractWhenShown(bool& seen, TIbContractAnswer answer) {
    WhenModalShown([&seen, answer](QWidget* w) {
        auto* form = qobject_cast<TIBcontractForm*>(w);
        if (!form) {
            if (w) w->close();
            return;
        }
        seen = true;
        if (answer.clear_symbol) form->SymbolCombo->lineEdit()->clear();
        QTest::keyClicks(form->SymbolCombo->lineEdit(), QString::fromStdString(answer.symbol));
        if (answer.interval) form->BarIntervalCombo->setCurrentIndex(form->BarIntervalCombo->findText(answer.interval));
        if (answer.period) form->TimePeriodCombo->setCurrentIndex(form->TimePeriodCombo->findText(answer.period));
        form->SecurityPages->setCurrentIndex(answer.page);
        form->OkButton->click();
    });
}
