// "Set What-If Bar Prices" on charts of many price-format codes, driven as a
// user would on the offscreen platform: its four price controls show the
// bar's prices as the chart's own texts do, each spin moves a price by the
// code's smallest change, and whatever is spun or typed, the bar written is
// whole (its low the lowest price, its high the highest).
#include "core/price_format.h"
#include "core/ui/tests/qt_test_support.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/price_edit.h"
#include "tools/ui/set_bar_prices_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CodeCase {
    int code;
    double price;   // the open; the bar spans a few steps around it
};
const CodeCase kCodes[] = {
    {2, 12.34},  {5, 1.23456},   {6, 0.012284}, {7, 0.0122843}, {8, 1.2345},  {45, 99.5},
    {44, 101.5}, {32, 101.5},    {-6, 101.5},   {-24, 5.25},    {-3, 102.625}, {-8, 5.25},
    {0, 12},     {10, 1230},     {10000, 1200000},
};

const char* const kEdits[4] = {"OpenEdit", "HighEdit", "LowEdit", "CloseEdit"};
enum { kOpen, kHigh, kLow, kClose };

bool IsWhole(const TBar& b) {
    return b.Low <= b.Open && b.Low <= b.Close && b.High >= b.Open && b.High >= b.Close;
}

class WhatIfForm {
public:
    WhatIfForm(const TPriceFormat& format, const TBar& bar)
        : form(nullptr, bar, format, [this](const TBar& b) { written.push_back(b); }) {
        form.show();
    }
    TPriceEdit* Edit(int i) { return form.findChild<TPriceEdit*>(kEdits[i]); }
    // The spin of the smallest change: the fraction's, or the whole part's
    // where the format counts whole units only.
    void Spin(int i, bool up) {
        TPriceEdit* e = Edit(i);
        const bool fraction = e->FractionField()->isVisibleTo(e);
        const QString name = QString(fraction ? "FractionSpin" : "WholeSpin") + (up ? "Up" : "Down");
        auto* button = e->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisibleTo(&form)) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();   // the prices that gave way are shown
    }
    // What each control shows, read as the chart's text of the price.
    std::string Shown(int i) { return FormatPrice(code(), false, false, Edit(i)->Value()); }
    int code() const { return format_code; }

    TSetBarPricesForm form;
    std::vector<TBar> written;
    int format_code = 0;
};

std::string Fields(TPriceEdit* e) {
    const QString fraction = e->FractionField()->isVisibleTo(e) ? e->SeparatorLabel()->text() + e->FractionField()->text()
                                                                : QString();
    return (e->WholeField()->text() + fraction).toStdString();
}

}  // namespace

TEST(WhatIfBar, EveryCodeShowsItsPricesAndSpinsByItsSmallestChange) {
    TestApp();
    for (const auto& c : kCodes) {
        const std::string row = "code " + std::to_string(c.code);
        const TPriceFormat f = PriceFormatOf(c.code);
        const double s = f.Step();
        const double p = c.price;
        // A bar holds single floats: a quarter step tells the steps apart.
        const double tol = s / 4;
        TBar bar;
        bar.Open = static_cast<float>(p);
        bar.High = static_cast<float>(p + 4 * s);
        bar.Low = static_cast<float>(p - 2 * s);
        bar.Close = static_cast<float>(p + s);
        WhatIfForm w(f, bar);
        w.format_code = c.code;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form)) << row;
        SaveShot(&w.form, ("what-if-code-" + std::to_string(c.code)).c_str());
        EXPECT_TRUE(w.written.empty()) << row << ": showing the prices wrote nothing";

        // Each control holds its price as the chart's text shows it; decimals
        // read as the text itself ("0.0122843", never "0 . 0").
        const float prices[4] = {bar.Open, bar.High, bar.Low, bar.Close};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.Shown(i), FormatPrice(c.code, false, false, prices[i])) << row << " " << kEdits[i];
            if (f.IsDecimal()) {
                EXPECT_EQ(Fields(w.Edit(i)), FormatPrice(c.code, false, false, prices[i])) << row << " " << kEdits[i];
            }
        }
        auto* label = w.form.findChild<QLabel*>("DenominatorLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isVisibleTo(&w.form), !f.IsDecimal() && f.steps > 1) << row;
        if (label->isVisibleTo(&w.form)) {
            EXPECT_EQ(label->text().toStdString(), "1/" + std::to_string(f.steps)) << row;
        }

        // One spin of the close: one step, and the text one step up.
        w.Spin(kClose, true);
        ASSERT_EQ(w.written.size(), 1u) << row;
        EXPECT_NEAR(w.written.back().Close, p + 2 * s, tol) << row;
        EXPECT_EQ(FormatPrice(c.code, false, false, w.written.back().Close),
                  FormatPrice(c.code, false, false, p + 2 * s)) << row;

        // The low spun up past the open and the close takes them with it.
        for (int k = 0; k < 5; ++k) {
            w.Spin(kLow, true);
            ASSERT_TRUE(IsWhole(w.written.back())) << row << " low spin " << k;
        }
        const TBar up = w.written.back();
        EXPECT_NEAR(up.Low, p + 3 * s, tol) << row;
        EXPECT_EQ(up.Open, up.Low) << row;
        EXPECT_EQ(up.Close, up.Low) << row;
        EXPECT_NEAR(up.High, p + 4 * s, tol) << row;
        EXPECT_EQ(w.Shown(kClose), FormatPrice(c.code, false, false, up.Close)) << row;
        // Back down, the close comes back to where it stood, the open as far
        // as the low lets it.
        w.Spin(kLow, false);
        w.Spin(kLow, false);
        EXPECT_NEAR(w.written.back().Low, p + s, tol) << row;
        EXPECT_NEAR(w.written.back().Open, p + s, tol) << row;
        EXPECT_NEAR(w.written.back().Close, p + 2 * s, tol) << row;
        EXPECT_EQ(w.Shown(kClose), FormatPrice(c.code, false, false, p + 2 * s)) << row;
        w.Spin(kLow, true);
        w.Spin(kLow, true);

        // The high spun down below them all takes them down with it.
        for (int k = 0; k < 8; ++k) {
            w.Spin(kHigh, false);
            ASSERT_TRUE(IsWhole(w.written.back())) << row << " high spin " << k;
        }
        const TBar down = w.written.back();
        EXPECT_NEAR(down.High, p - 4 * s, tol) << row;
        EXPECT_EQ(down.Low, down.High) << row;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.Edit(i)->Value(), p - 4 * s, tol) << row << " " << kEdits[i];

        // The close typed above the high: the high takes it in.
        QLineEdit* whole = w.Edit(kClose)->WholeField();
        whole->setFocus();
        whole->selectAll();
        const int more = w.Edit(kClose)->wholeValue() + 3;
        QTest::keyClicks(whole, QString::number(more));
        QApplication::processEvents();
        const TBar typed = w.written.back();
        EXPECT_TRUE(IsWhole(typed)) << row;
        EXPECT_NEAR(typed.Close, w.Edit(kClose)->Value(), tol) << row;
        EXPECT_GE(typed.Close, more * f.unit) << row;
        EXPECT_EQ(typed.High, typed.Close) << row;
        EXPECT_EQ(w.Shown(kHigh), FormatPrice(c.code, false, false, typed.High)) << row;
    }
}

// "Ok" writes the four prices once more; a bar that came in broken (a file's
// low above its close) goes out whole, its open and close kept.
TEST(WhatIfBar, OkWritesAWholeBar) {
    TestApp();
    TBar bar;
    bar.Open = 101.25f;
    bar.High = 101.5f;
    bar.Low = 101.75f;
    bar.Close = 101.0f;
    WhatIfForm w(PriceFormatOf(2), bar);
    w.format_code = 2;
    QTest::mouseClick(w.form.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    ASSERT_EQ(w.written.size(), 1u);
    const TBar& b = w.written.back();
    EXPECT_FLOAT_EQ(b.Open, 101.25f);
    EXPECT_FLOAT_EQ(b.Close, 101.0f);
    EXPECT_FLOAT_EQ(b.High, 101.5f);
    EXPECT_FLOAT_EQ(b.Low, 101.0f);
    EXPECT_EQ(w.form.result(), QDialog::Accepted);
}
