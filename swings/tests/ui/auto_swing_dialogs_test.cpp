// Tests of "Setup Auto Swings" and "Swing updates" on a chart window opened
// from the demo tables, driven as a user would: cells of the degree grid
// clicked, values typed into its spin boxes and the length field, the
// default buttons pressed; and the conversion of automatic swings into
// manual ones answered in the real dialog.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "common/number_text.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "swings/atr_swings.h"
#include "swings/manual_swings.h"
#include "swings/tests/ui/swings_chart_fixture.h"
#include "swings/ui/auto_swing_dialogs.h"
#include "swings/ui/swings_plugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using C = TAutoSwingsSetupForm;

class AutoSwingDialogsTest : public TSwingsChartTest {
protected:
    void SetUp() override {
        TSwingsChartTest::SetUp();
        ASSERT_EQ(Manager()->GetKind(), kAutoSwingsKind);
    }
    void TearDown() override {
        form_.reset();
        TSwingsChartTest::TearDown();
    }

    // "Setup Auto Swings" as the chart window opens it for its pane.
    C& OpenSetup() {
        std::unique_ptr<QDialog> made = PendingForms().AutoSwingsSetup(&host_, *box_);
        form_.reset(dynamic_cast<C*>(made.release()));
        EXPECT_TRUE(form_);
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        return *form_;
    }
    void ClickCell(int row, int column) {
        QTableWidget* grid = form_->Grid();
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Replaces the spin box's text as typed and presses Enter.
    static void Type(QAbstractSpinBox* spin, const QString& text) {
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Enter);
    }
    void Press(QWidget* parent, const char* name) {
        auto* button = parent->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << name;
        button->click();
    }

    std::unique_ptr<C> form_;
};

}  // namespace

TEST_F(AutoSwingDialogsTest, ClickingThePrimaryReferenceAndViewColumns) {
    C& form = OpenSetup();
    ASSERT_EQ(form.Grid()->rowCount(), 4);
    struct Step {
        const char* what;
        int row, column;
        int primary, reference;  // -1: none
        std::array<bool, 4> visible;
    };
    const Step steps[] = {
        {"Ref on degree 1 is ignored", 1, C::kRefColumn, 1, 2, {false, false, false, false}},
        {"Pri on the primary's own row clears both and hides all", 1, C::kPriColumn, -1, -1,
         {false, false, false, false}},
        {"Ref on degree 3 without a primary: degree 2 becomes the primary", 3, C::kRefColumn, 2, 3,
         {false, false, false, false}},
        {"Pri on the reference's row moves the reference above it", 3, C::kPriColumn, 3, 4,
         {false, false, false, false}},
        {"View on a free degree shows it", 1, C::kViewColumn, 3, 4, {true, false, false, false}},
        {"View on the primary changes nothing", 3, C::kViewColumn, 3, 4, {true, false, false, false}},
        {"View again hides it", 1, C::kViewColumn, 3, 4, {false, false, false, false}},
        {"Ref on the reference's own row removes it", 4, C::kRefColumn, 3, -1, {false, false, false, false}},
    };
    // Degree 1's visibility is set by the defaults; start from none visible.
    for (int d = 1; d <= 4; ++d) Manager()->HideDegree(d);
    form.FillGrid();
    for (const Step& s : steps) {
        ClickCell(s.row, s.column);
        TSwingsManager* m = Manager();
        EXPECT_EQ(m->HasPrimary() ? m->PrimaryDegree : -1, s.primary) << s.what;
        EXPECT_EQ(m->HasReference() ? m->ReferenceDegree : -1, s.reference) << s.what;
        for (int d = 1; d <= 4; ++d) {
            if (d == s.primary || d == s.reference) continue;
            EXPECT_EQ(m->IsDegreeVisible(d), s.visible[static_cast<size_t>(d - 1)]) << s.what << ", degree " << d;
            EXPECT_EQ(form.HasMark(d, C::kViewColumn), m->IsDegreeVisible(d)) << s.what << ", degree " << d;
        }
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(form.HasMark(d, C::kPriColumn), d == s.primary) << s.what << ", degree " << d;
            EXPECT_EQ(form.HasMark(d, C::kRefColumn), d == s.reference) << s.what << ", degree " << d;
        }
    }
}

TEST_F(AutoSwingDialogsTest, TypedValuesAndTheDefaults) {
    C& form = OpenSetup();
    EXPECT_EQ(form.Grid()->item(0, C::kTitleColumn)->text(), "Short Term");
    EXPECT_EQ(form.Grid()->item(1, C::kTitleColumn)->text(), "Intermeditate Term");
    EXPECT_EQ(form.Grid()->item(3, C::kTitleColumn)->text(), "Major Term");

    Type(form.MinBarsEditor(2), "4");
    EXPECT_EQ(Manager()->GetMinBars(2), 4);
    Type(form.FactorEditor(1), "2,5");
    EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(1), 2.5);
    Type(form.FactorEditor(2), "3.25");
    EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(2), 3.25);
    // A spin click acts at once.
    form.FactorEditor(1)->stepUp();
    EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(1), 2.6);

    // The length takes no more than the chart's bars less 10, where swings
    // can still be found; a longer one is told with that reason, not cut.
    const int most = box_->GetChart()->LastBarIndex() - 10;
    EXPECT_EQ(form.LengthEdit()->maximum(), most);
    {
        TScriptedPrompt prompt;
        const int before = Manager()->GetFirstATRLength();
        Type(form.LengthEdit(), "999");
        ASSERT_EQ(prompt.messages.size(), 1u);
        const std::string& told = prompt.messages.back();
        EXPECT_NE(told.find("\"999\" does not fit \"Length\": it takes a whole number from 1 to " + std::to_string(most)),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("Swings are found only on a chart of 10 bars more than the ATR length; this chart has " +
                            std::to_string(most + 10) + "."),
                  std::string::npos)
            << told;
        EXPECT_EQ(form.LengthEdit()->text(), "999");
        EXPECT_EQ(Manager()->GetFirstATRLength(), before);
        Type(form.LengthEdit(), QString::number(most));
        EXPECT_EQ(Manager()->GetFirstATRLength(), most);
        EXPECT_EQ(prompt.messages.size(), 1u);
    }
    Type(form.LengthEdit(), "7");
    EXPECT_EQ(Manager()->GetATRLength(4), 7);

    Press(&form, "SaveAsDefaultButton");
    EXPECT_EQ(ReadIniInteger("QV.INI", "AutoATR", "MinBars2", 0), 4);
    EXPECT_EQ(ReadIniInteger("QV.INI", "AutoATR", "ATRlength", 0), 7);
    EXPECT_EQ(ReadIniString("QV.INI", "AutoATR", "ATRfactor1", ""), "2.600");

    Type(form.FactorEditor(1), "9");
    Type(form.LengthEdit(), "12");
    Press(&form, "UseDefaultsButton");
    EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(1), 2.6);
    EXPECT_DOUBLE_EQ(form.FactorEditor(1)->value(), 2.6);
    EXPECT_EQ(form.LengthEdit()->value(), 7);

    // Three degrees have no row titles.
    WriteIniInteger("QV.INI", "AutoATR", "DegreeCount", 3);
    Press(&form, "UseDefaultsButton");
    ASSERT_EQ(form.Grid()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(form.Grid()->item(r, C::kTitleColumn)->text(), "") << r;
}

// What is no number of a field is told on Enter, naming the field; the
// field keeps the text typed and the degree what it had. "Close", Esc and
// the close box then leave the window with no word: the text is dropped,
// the degree keeps what it had, and the window shown again shows it.
TEST_F(AutoSwingDialogsTest, WhatIsNoNumberIsToldAndNeverTaken) {
    TScriptedPrompt prompt;
    C& form = OpenSetup();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Type(form.MinBarsEditor(2), "5");
    Type(form.FactorEditor(2), "2.5");
    Type(form.LengthEdit(), "7");
    ASSERT_TRUE(prompt.messages.empty());
    struct Case {
        std::function<QAbstractSpinBox*()> field;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {[&] { return form.MinBarsEditor(2); }, "Min Bars 2", "abc"},
        {[&] { return form.MinBarsEditor(2); }, "Min Bars 2", "0"},
        {[&] { return form.MinBarsEditor(2); }, "Min Bars 2", "1,5"},
        {[&] { return form.MinBarsEditor(2); }, "Min Bars 2", ""},
        {[&] { return form.MinBarsEditor(2); }, "Min Bars 2", "99999999999"},
        {[&] { return form.FactorEditor(2); }, "Factor 2", "abc"},
        {[&] { return form.FactorEditor(2); }, "Factor 2", "0"},
        {[&] { return form.LengthEdit(); }, "Length", "abc"},
        {[&] { return form.LengthEdit(); }, "Length", ""},
    };
    for (const Case& c : cases) {
        const size_t told = prompt.messages.size();
        Type(c.field(), c.text);
        ASSERT_EQ(prompt.messages.size(), told + 1) << c.caption << " <- '" << c.text << "': not told";
        EXPECT_NE(prompt.messages.back().find(std::string("\"") + c.caption + "\""), std::string::npos)
            << prompt.messages.back();
        EXPECT_EQ(c.field()->text(), c.text) << c.caption;
        EXPECT_EQ(Manager()->GetMinBars(2), 5) << c.caption << " <- '" << c.text << "'";
        EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(2), 2.5) << c.caption << " <- '" << c.text << "'";
        EXPECT_EQ(Manager()->GetFirstATRLength(), 7) << c.caption << " <- '" << c.text << "'";
        const QString shown = c.caption == std::string("Length") ? "7" : c.caption == std::string("Factor 2") ? "2.5" : "5";
        for (const char* way : {"Close", "Esc", "the close box"}) {
            const std::string name = std::string(c.caption) + " <- '" + c.text + "', " + way;
            if (!form.isVisible()) {
                form.show();
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << name;
                c.field()->setFocus();
                QTest::keyClick(c.field(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(c.field(), Qt::Key_Delete);
                QTest::keyClicks(c.field(), c.text);
            }
            const size_t before = prompt.messages.size();
            if (std::string(way) == "Close") QTest::mouseClick(form.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            else if (std::string(way) == "Esc") QTest::keyClick(c.field(), Qt::Key_Escape);
            else form.windowHandle()->close();
            QApplication::processEvents();
            EXPECT_FALSE(form.isVisible()) << name << ": the window stayed";
            EXPECT_EQ(prompt.messages.size(), before) << name << ": " << prompt.messages.back();
            EXPECT_EQ(Manager()->GetMinBars(2), 5) << name;
            EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(2), 2.5) << name;
            EXPECT_EQ(Manager()->GetFirstATRLength(), 7) << name;
        }
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form)) << c.caption;
        double value = 0;
        EXPECT_TRUE(numtext::ReadTyped(c.field()->text().toStdString(), value) && value == shown.toDouble())
            << c.caption << " <- '" << c.text << "': shown again it shows '" << c.field()->text().toStdString() << "'";
    }
    Press(&form, "cmdClose");
    EXPECT_FALSE(form.isVisible());
}

// A Factor cell left by Tab or by a click elsewhere in the grid with a
// text it refuses says so at once, naming the cell, and keeps the text and
// the keyboard; the click acts on nothing, and the degree keeps its factor.
TEST_F(AutoSwingDialogsTest, ACellLeftWithARefusedTextIsToldAtOnce) {
    TScriptedPrompt prompt;
    C& form = OpenSetup();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Type(form.FactorEditor(2), "2.5");
    ASSERT_TRUE(prompt.messages.empty());
    QAbstractSpinBox* factor = form.FactorEditor(2);
    auto told = [&](size_t count, const char* how) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompt.messages.size() >= count; }, 5000)) << how << ": not told";
        QTest::qWait(20);  // and told only once
        ASSERT_EQ(prompt.messages.size(), count) << how;
        EXPECT_NE(prompt.messages.back().find("\"abc\" is no number for \"Factor 2\""), std::string::npos)
            << prompt.messages.back();
        EXPECT_EQ(factor->text(), "abc") << how;
        EXPECT_TRUE(QTest::qWaitFor([&] { return factor->hasFocus(); }, 5000)) << how << ": the keyboard went elsewhere";
        EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(2), 2.5) << how;
    };
    factor->setFocus();
    QTest::keyClick(factor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(factor, "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    told(1, "Tab");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    told(2, "Shift+Tab");
    // A degree that is neither primary nor reference: its "View" click would toggle it.
    const int free = 4;
    ASSERT_NE(Manager()->PrimaryDegree, free);
    ASSERT_NE(Manager()->ReferenceDegree, free);
    const bool visible = Manager()->IsDegreeVisible(free);
    ClickCell(free, C::kViewColumn);
    told(3, "a click on the grid");
    EXPECT_EQ(Manager()->IsDegreeVisible(free), visible) << "the click acted behind the refusal";
    // Mended, the cell gives its number and the grid acts again.
    Type(factor, "3");
    EXPECT_DOUBLE_EQ(Manager()->GetATRFactor(2), 3.0);
    ClickCell(free, C::kViewColumn);
    EXPECT_NE(Manager()->IsDegreeVisible(free), visible);
    EXPECT_EQ(prompt.messages.size(), 3u);
}

// A length kept from a longer chart is shown as it is and told when the
// user gives it, never cut to the field's range in silence; Close leaves
// without a word and keeps it as it was.
TEST_F(AutoSwingDialogsTest, AKeptLengthBeyondTheChartIsShownAndTold) {
    TScriptedPrompt prompt;
    Manager()->SetATRLengthAll(5000);
    C& form = OpenSetup();
    EXPECT_EQ(form.LengthEdit()->text(), "5000");
    EXPECT_EQ(Manager()->GetFirstATRLength(), 5000);
    Press(&form, "cmdClose");
    EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Manager()->GetFirstATRLength(), 5000);

    C& again = OpenSetup();
    QAbstractSpinBox* length = again.LengthEdit();
    EXPECT_EQ(length->text(), "5000");
    length->setFocus();
    QTest::keyClick(length, Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.empty(); }, 5000)) << "the kept length is not told";
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages.back().find("\"5000\" does not fit \"Length\""), std::string::npos)
        << prompt.messages.back();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(Manager()->GetFirstATRLength(), 5000);
}

TEST_F(AutoSwingDialogsTest, SwingUpdatesCancelOkAndASingleSwing) {
    // Cancel: the automatic swings stay and nothing is stored.
    WhenModalShown([](QWidget* w) {
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Swing updates");
        EXPECT_TRUE(w->findChild<QGroupBox*>("ReferencePanel")->isVisible());
        w->findChild<QAbstractButton*>("CancelButton")->click();
    });
    EXPECT_FALSE(box_->ConfirmManualSwings());
    EXPECT_TRUE(box_->HasAutoSwings());
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 0);

    // A chart too short for the ATR length has one swing per degree: 50 bars, 50 %.
    Manager()->SetATRLengthAll(box_->GetChart()->LastBarIndex());
    ASSERT_EQ(Manager()->GetPrimaryLastIndex(), 2);
    std::vector<int> pivots;
    for (int i = 1; i <= 2; ++i) pivots.push_back(Manager()->GetPivotBar(Manager()->PrimaryDegree, i));
    WhenModalShown([](QWidget* w) {
        ASSERT_TRUE(w);
        auto* bars = w->findChild<QSpinBox*>("PrimaryMinBarsEdit");
        auto* pct = w->findChild<QDoubleSpinBox*>("PrimaryMinPercentEdit");
        EXPECT_EQ(bars->value(), 50);
        EXPECT_DOUBLE_EQ(pct->value(), 50.0);
        AutoSwingDialogsTest::Type(bars, "6");
        AutoSwingDialogsTest::Type(pct, "2,5");
        w->findChild<QAbstractButton*>("OKButton")->click();
    });
    EXPECT_TRUE(box_->ConfirmManualSwings());
    auto* manual = dynamic_cast<TManualSwings*>(Manager());
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->HasPrimary());
    EXPECT_EQ(manual->GetUpdateMinBars(manual->PrimaryDegree), 6);
    EXPECT_DOUBLE_EQ(manual->GetUpdatePercent(manual->PrimaryDegree), 2.5);
    EXPECT_EQ(manual->GetPivotBar(manual->PrimaryDegree, 1), pivots[0]);
    EXPECT_TRUE(manual->IsPrimaryModified()) << "unsaved";
    EXPECT_EQ(CountSwingSets(GetDbFolder(), 3), 0) << "nothing written";
}
