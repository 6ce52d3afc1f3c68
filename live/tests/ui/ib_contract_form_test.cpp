// "IB Contract" offscreen: the contract each security page builds, when "Ok"
// is enabled, the time period refilled on a change of bar size, the symbol
// history and its editor.
#include "core/ini_access.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/live_data_services.h"
#include "live/ui/edit_list_base_form.h"
#include "live/ui/ib_contract_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace ib_contract_form_test {

// The tests drive TIBcontractForm through its own widgets and compare the TIBContract it fills in.
// Some open it modally, so the callback that works the dialog is registered before the call that
// shows it; others construct the form directly and call BuildContract. SetUp stores a two-symbol
// history under "Symbols", which the form reads for its symbol box and writes back on "Ok". The
// last test also installs program-wide services and has to reset them before it ends.
class IBContractFormTest : public ::testing::Test {
protected:
    void SetUp() override { WriteIniList("Symbols", {"AAPL", "EUR"}, false); }
    // findText compares case and all, and gives -1 for a missing text. The assertion then leaves
    // only this helper, so the calling test runs on with the old choice.
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // The text is typed key by key, so the form sees edits as it would from a user. Clearing first
    // keeps a symbol already in the field from being joined to the new one.
    static void TypeSymbol(TIBcontractForm* form, const QString& text) {
        form->SymbolCombo->lineEdit()->clear();
        QTest::keyClicks(form->SymbolCombo->lineEdit(), text);
    }
    TTestBase base_;
};

TEST_F(IBContractFormTest, OptionPageWithAugustGivesTheYearAndMonthOnIdealpro) {
    TIBContract contract;
    // Strike and local symbol hold stale values on purpose: the form must overwrite them, as the
    // checks for 0 and "" show below.
    contract.strike = 5;
    contract.local_symbol = "left over";
    WhenModalShown([](QWidget* w) {
        auto* form = qobject_cast<TIBcontractForm*>(w);
        ASSERT_TRUE(form);
        TypeSymbol(form, "  IBM ");
        // The bar size is chosen before the period, because a change of bar size refills the
        // period list.
        Choose(form->BarIntervalCombo, "1 day");
        Choose(form->TimePeriodCombo, "3 months");
        form->TradingHoursCheck->click();
        form->SecurityPages->setCurrentIndex(TIBcontractForm::kOption);
        Choose(form->MonthCombo, "Aug");
        // The year comes from the clock, so the test does not age. With a clock in 2026 the choice
        // is 2027, and August gives the expiry "202708".
        Choose(form->YearCombo, QString::number(QDate::currentDate().year() + 1));
        form->OkButton->click();
    });
    ASSERT_TRUE(TIBcontractForm::Edit(nullptr, contract));
    EXPECT_EQ(contract.symbol, "IBM");
    EXPECT_EQ(contract.bar_size, "1 day");
    EXPECT_EQ(contract.duration, "3 months");
    EXPECT_EQ(contract.regular_hours_only, 1);
    EXPECT_EQ(contract.security_type, "OPT");
    EXPECT_EQ(contract.expiry, std::to_string(QDate::currentDate().year() + 1) + "08");
    EXPECT_EQ(contract.exchange, "IDEALPRO");
    EXPECT_EQ(contract.primary_exchange, "");
    EXPECT_EQ(contract.currency, "");
    EXPECT_EQ(contract.what_to_show, "MIDPOINT");
    EXPECT_EQ(contract.strike, 0);
    EXPECT_EQ(contract.local_symbol, "");
    // The symbol went to the front of the history.
    EXPECT_EQ(ReadIniList("Symbols").items, (std::vector<std::string>{"IBM", "AAPL", "EUR"}));
}

TEST_F(IBContractFormTest, StockCashAndOtherPagesBuildTheirSecurityFields) {
    // In an expected field, "was" means that the page leaves the caller's value alone.
    struct Case {
        int page;
        const char* type;
        const char* exchange;
        const char* primary;
        const char* currency;
    };
    for (const Case& c : {Case{TIBcontractForm::kStock, "STK", "SMART", "ISLAND", "USD"},
                          Case{TIBcontractForm::kCash, "CASH", "IDEALPRO", "was", "JPY"},
                          Case{TIBcontractForm::kFuture, "was", "was", "was", "was"}}) {
        TIBcontractForm form;
        TypeSymbol(&form, "ES");
        form.SecurityPages->setCurrentIndex(c.page);
        // The currency is chosen on every pass but reaches the contract only from the cash page;
        // the stock page gives "USD" regardless.
        Choose(form.CashCurrencyCombo, "JPY");
        TIBContract contract;
        contract.security_type = contract.exchange = contract.primary_exchange = contract.currency = "was";
        contract.expiry = "202412";
        form.BuildContract(contract);
        EXPECT_EQ(contract.security_type, c.type) << c.page;
        EXPECT_EQ(contract.exchange, c.exchange) << c.page;
        EXPECT_EQ(contract.primary_exchange, c.primary) << c.page;
        EXPECT_EQ(contract.currency, c.currency) << c.page;
        // Only the stock page clears the expiry; the other two keep "202412".
        EXPECT_EQ(contract.expiry, c.page == TIBcontractForm::kStock ? "" : "202412") << c.page;
        EXPECT_EQ(contract.bar_size, "1 hour");
    }
}

TEST_F(IBContractFormTest, OkNeedsSymbolPeriodAndOnTheOptionPageMonthAndYear) {
    TIBcontractForm form;
    EXPECT_EQ(form.BarIntervalCombo->currentText(), "1 hour");
    EXPECT_FALSE(form.OkButton->isEnabled());
    TypeSymbol(&form, "   ");
    // The capital W matters, since Choose is case-sensitive: the list for "1 hour" has "1 Week",
    // the one for "15 mins" has "1 week".
    Choose(form.TimePeriodCombo, "1 Week");
    EXPECT_FALSE(form.OkButton->isEnabled());   // blanks are no symbol
    TypeSymbol(&form, "MSFT");
    EXPECT_TRUE(form.OkButton->isEnabled());
    form.SecurityPages->setCurrentIndex(TIBcontractForm::kOption);
    EXPECT_FALSE(form.OkButton->isEnabled());
    // "All" is a valid month choice, but the year is still open, so "Ok" stays disabled.
    Choose(form.MonthCombo, "All");
    EXPECT_FALSE(form.OkButton->isEnabled());
    Choose(form.YearCombo, QString::number(QDate::currentDate().year()));
    EXPECT_TRUE(form.OkButton->isEnabled());
    TIBContract contract;
    form.BuildContract(contract);
    EXPECT_EQ(contract.expiry, std::to_string(QDate::currentDate().year()));   // "All": no month
    form.SecurityPages->setCurrentIndex(TIBcontractForm::kBag);
    EXPECT_TRUE(form.OkButton->isEnabled());
}

TEST_F(IBContractFormTest, TimePeriodIsRefilledOnABarSizeChangeAndKeepsItsChoice) {
    TIBcontractForm form;
    TypeSymbol(&form, "MSFT");
    Choose(form.BarIntervalCombo, "5 mins");
    Choose(form.TimePeriodCombo, "2 days");
    Choose(form.BarIntervalCombo, "15 mins");   // offers "2 days" too
    QStringList periods;
    for (int i = 0; i < form.TimePeriodCombo->count(); ++i) periods << form.TimePeriodCombo->itemText(i);
    EXPECT_EQ(periods, (QStringList{"2 hours", "4 hours", "1 days", "2 days", "1 week"}));
    EXPECT_EQ(form.TimePeriodCombo->currentText(), "2 days");
    EXPECT_TRUE(form.OkButton->isEnabled());
    Choose(form.BarIntervalCombo, "1 hour");    // does not
    // With "2 days" gone from the list nothing is selected, and that alone disables "Ok": the
    // symbol is still "MSFT".
    EXPECT_EQ(form.TimePeriodCombo->currentIndex(), -1);
    EXPECT_FALSE(form.OkButton->isEnabled());
}

TEST_F(IBContractFormTest, SymbolMenuEditsTheHistoryAndCancelGivesNoContract) {
    TIBcontractForm form;
    form.show();
    QStringList symbols;
    for (int i = 0; i < form.SymbolCombo->count(); ++i) symbols << form.SymbolCombo->itemText(i);
    EXPECT_EQ(symbols, (QStringList{"AAPL", "EUR"}));
    // A failed assertion inside a callback leaves only that callback, so this flag proves the
    // editor was reached.
    bool editor_seen = false;
    // The popup, then "Edit Symbols": the history editor, where the first symbol is deleted.
    WhenPopupShown([&](QMenu* menu) {
        ASSERT_TRUE(menu);
        QAction* edit = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Edit Symbols") edit = a;
        ASSERT_TRUE(edit);
        // Registered before the trigger, which opens the editor modally.
        WhenModalShown([&](QWidget* w) {
            auto* editor = qobject_cast<TEditListBaseForm*>(w);
            ASSERT_TRUE(editor);
            editor_seen = true;
            editor->ListBox->setCurrentRow(0);
            editor->DeleteButton->click();
            editor->OKButton->click();
        });
        edit->trigger();
        // Triggering an action from code does not close its menu, so it is closed by hand.
        menu->close();
    });
    // The signal stands in for a right click. Menu and editor have both come and gone when it
    // returns.
    emit form.SymbolCombo->lineEdit()->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(editor_seen);
    EXPECT_EQ(ReadIniList("Symbols").items, (std::vector<std::string>{"EUR"}));
    // The open form's symbol box follows the edited history: two entries became one.
    EXPECT_EQ(form.SymbolCombo->count(), 1);

    WhenModalShown([](QWidget* w) {
        auto* dialog = qobject_cast<TIBcontractForm*>(w);
        ASSERT_TRUE(dialog);
        dialog->CancelButton->click();
    });
    InstallInteractiveBrokers();
    EXPECT_EQ(EditIBContract(), nullptr);
    // Both settings outlive the test, so they are cleared for the tests that run after it.
    LiveDataServices() = {};
    SetIBConnection(nullptr);
}

}  // namespace ib_contract_form_test
