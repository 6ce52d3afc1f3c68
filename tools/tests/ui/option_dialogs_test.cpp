// The set buttons' corner menu, "Chart Colors", "Wave Band Options" and
// "Tamtick Setup" driven as a user would on the offscreen platform. Set
// QV_SHOT_DIR to a folder to keep pictures of the dialogs.
#include "chart/ui/chart_box_wave_bands.h"
#include "core/ini_access.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/pending_forms.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/chart_colors_form.h"
#include "core/ui/color_combo.h"
#include "tools/ui/select_set_buttons.h"
#include "tools/ui/square_options_form.h"
#include "tools/ui/tamtick_form.h"
#include "tools/ui/text_label_forms.h"
#include "tools/ui/wave_band_options_form.h"

#include <QApplication>
#include <functional>
#include <memory>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

class OptionDialogs : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override { std::filesystem::create_directories(root_ / "QVSets"); }
    void TearDown() override {
        PendingForms().ChartColors.Clear();
        TickSetupPrompt().Clear();
    }
    void WriteFile(const std::filesystem::path& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadFile(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string MainIni() const { return ReadFile(GetMainIniPath()); }
    std::string DeskIni() const { return ReadFile(TQvDeskIni().Path()); }
    // Presses a dialog's button once the dialog is up.
    static void PressWhenShown(const char* button) {
        WhenModalShown([button](QWidget* w) {
            ASSERT_TRUE(w);
            auto* b = w->findChild<QPushButton*>(button);
            ASSERT_TRUE(b) << button;
            b->click();
        });
    }
};

TEST_F(OptionDialogs, SetButtonCornerMenuChoosesASet) {
    WriteFile(root_ / "QVSets" / "a.PC", "<QV4><set><row selected=\"1\" value=\"21\"/></set></QV4>");
    WriteFile(root_ / "QVSets" / "b.PC", "<QV4><set/></QV4>");
    WriteFile(root_ / "QVSets" / "c.PPR", "<QV4><set/></QV4>");
    TSelectSetSpeedButton button;
    button.setCheckable(true);
    button.SetExtension("PC");
    button.SetIniSection("PriceCounts");
    button.setFixedSize(28, 22);
    button.show();
    // No CurrentSet: the hint says so.
    EXPECT_EQ(button.toolTip(), "No Set");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QSignalSpy chosen(&button, &TSelectSetSpeedButton::SelectionChange);

    // A right press away from the corner opens no menu.
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button.SetMenu()->isVisible());

    TQvDeskIni().WriteString("PriceCounts", "CurrentSet", "b");
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(25, 19));
    QMenu* menu = button.SetMenu();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "a");
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    menu->actions()[0]->trigger();
    menu->hide();
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(button.toolTip(), "a");
    EXPECT_EQ(TQvDeskIni().ReadString("PriceCounts", "R1", ""), "1,21");
    EXPECT_EQ(TQvDeskIni().ReadString("PriceCounts", "CurrentSet", ""), "a");
    EXPECT_EQ(clicks.count(), 0);
    SaveShot(&button, "set-button");

    // The left button on the triangle is a click like anywhere on the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 19));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(OptionDialogs, ChartColorsDefaultsAndKeys) {
    // An empty QV.INI shows the defaults; OK writes all 25 keys.
    {
        TChartColorsForm form;
        EXPECT_EQ(form.Combo("W2_1_ColorCombo")->SelectedColor(), 16776960);
        EXPECT_EQ(form.Combo("SwingDownColorCombo")->SelectedColor(), 255);
        PressWhenShown("OKButton");
        EXPECT_EQ(form.exec(), QDialog::Accepted);
    }
    for (const TChartColorKey& k : ChartColorKeys())
        EXPECT_EQ(ReadMainIniInteger(k.section, k.key, -7), k.missing_default) << k.key;
    EXPECT_EQ(ChartColorKeys().size(), 25u);

    // "Defaults" then Cancel writes nothing; "Defaults" then OK gives yellow
    // where a missing key gave aqua.
    const std::string before = MainIni();
    {
        TChartColorsForm form;
        form.findChild<QPushButton*>("DefaultsButton")->click();
        PressWhenShown("CancelButton");
        EXPECT_EQ(form.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(MainIni(), before);
    {
        TChartColorsForm form;
        SaveShot(&form, "chart-colors");
        form.findChild<QPushButton*>("DefaultsButton")->click();
        PressWhenShown("OKButton");
        form.exec();
    }
    for (const char* key : {"w2color1", "Gartleycolor1", "Butterflycolor1"})
        EXPECT_EQ(ReadMainIniInteger("WaveBand", key, -7), 65535) << key;

    // A key written in another case is read; a colour confirmed is shown again.
    WriteFile(GetMainIniPath(), "[Colors]\nswingUp=255\n");
    {
        TChartColorsForm form;
        EXPECT_EQ(form.Combo("SwingUpColorCombo")->SelectedColor(), 255);
        form.Combo("SwingDownColorCombo")->SetSelectedColor(16711680);
        PressWhenShown("OKButton");
        form.exec();
    }
    TChartColorsForm again;
    EXPECT_EQ(again.Combo("SwingDownColorCombo")->SelectedColor(), 16711680);
}

// A QV.INI that cannot be written keeps the dialog open with what the user
// chose, says why, and changes nothing; once writable, OK writes and closes.
// A file its owner made read-only is refused whoever writes, root included.
TEST_F(OptionDialogs, ChartColorsStayOpenWithTheChoiceWhenTheFileRefusesIt) {
    TScriptedPrompt prompt;
    WriteMainIniInteger("Colors", "SwingDown", 255);
    const std::string ini = GetMainIniPath();
    const std::string before = MainIni();
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
    TChartColorsForm form;
    form.show();
    form.Combo("SwingDownColorCombo")->SetSelectedColor(16711680);
    auto* ok = form.findChild<QPushButton*>("OKButton");
    ok->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Combo("SwingDownColorCombo")->SelectedColor(), 16711680);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].rfind("The chart colours could not be written to \"" + ini + "\": The file is read-only", 0),
              0u)
        << prompt.messages[0];
    EXPECT_EQ(MainIni(), before);

    std::filesystem::permissions(ini, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ok->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ReadMainIniInteger("Colors", "SwingDown", -7), 16711680);
    EXPECT_EQ(prompt.messages.size(), 1u);
}

// Wave bands that keep only their range flags.
class FlagBands : public TChartBoxWaveBands {
public:
    void Paint(TCanvas&) override {}
    bool HitTest(int, int, TPriceTimeRect&) override { return false; }
    void SetBandVisible(int, bool) override {}
    bool IsBandVisible(int) const override { return false; }
    void ToggleBand(int) override {}
    void ShowBand(int) override {}
    void SetRangeSelected(int index, int range, bool selected) override { flags[{index, range}] = selected; }
    bool IsRangeSelected(int index, int range) const override {
        auto it = flags.find({index, range});
        return it != flags.end() && it->second;
    }
    void LoadColors() override {}
    std::map<std::pair<int, int>, bool> flags;
};

TEST_F(OptionDialogs, WaveBandOptionsCopiesItsBoxesIntoTheBands) {
    FlagBands bands;
    bands.flags[{1, 2}] = true;   // W3 maximum
    bands.flags[{5, 0}] = true;   // WG, kept at index 0
    TWaveBandOptionsForm form;
    WhenModalShown([&form](QWidget*) {
        EXPECT_TRUE(form.Box(1, 2)->isChecked());
        EXPECT_TRUE(form.Box(5, 1)->isChecked());
        EXPECT_FALSE(form.Box(5, 1)->isEnabled());
        EXPECT_EQ(form.Box(0, 1), nullptr);   // "W2 or B" has the minimum only
        form.Box(3, 0)->setChecked(true);
        form.Box(1, 2)->setChecked(false);
        form.findChild<QPushButton*>("OKButton")->click();
    });
    EXPECT_EQ(form.Execute(&bands), QDialog::Accepted);
    EXPECT_TRUE(bands.flags.at({3, 0}));
    EXPECT_FALSE(bands.flags.at({1, 2}));
    EXPECT_TRUE(bands.flags.at({5, 0}));
    EXPECT_TRUE(bands.flags.at({6, 0}) == false);
    EXPECT_EQ(bands.flags.count({5, 1}), 0u);

    // Cancel changes nothing; without bands OK changes nothing either.
    const auto kept = bands.flags;
    TWaveBandOptionsForm cancelled;
    WhenModalShown([&cancelled](QWidget*) {
        cancelled.Box(4, 1)->setChecked(true);
        cancelled.findChild<QPushButton*>("CancelButton")->click();
    });
    cancelled.Execute(&bands);
    EXPECT_EQ(bands.flags, kept);
    TWaveBandOptionsForm none;
    PressWhenShown("OKButton");
    EXPECT_EQ(none.Execute(nullptr), QDialog::Accepted);
}

TEST_F(OptionDialogs, TamtickDefaultsSwitchesAndAnswers) {
    TfrmTamtick form;
    auto* bpd = form.findChild<QRadioButton*>("BarsPerDayRadio");
    auto* mpb = form.findChild<QRadioButton*>("MinutesPerBarRadio");
    auto* bars = form.findChild<QSpinBox*>("BarsPerDayEdit");
    auto* minutes = form.findChild<QSpinBox*>("MinutesPerBarEdit");
    auto* merge = form.findChild<QCheckBox*>("MergeLastBarCheckBox");
    auto* percent = form.findChild<QSpinBox*>("ExtendPercentEdit");
    // A missing section: bars per day, 10 and 10, merging at 10 percent.
    EXPECT_TRUE(bpd->isChecked());
    EXPECT_EQ(bars->value(), 10);
    EXPECT_EQ(minutes->value(), 10);
    EXPECT_TRUE(merge->isChecked());
    EXPECT_EQ(percent->value(), 10);

    mpb->click();
    EXPECT_FALSE(bars->isEnabled());
    bpd->click();
    for (QWidget* w : std::initializer_list<QWidget*>{bars, minutes, merge, percent}) EXPECT_TRUE(w->isEnabled());

    // Bars per day: the merge percent is 99 whatever the box says.
    merge->setChecked(false);
    bars->setValue(7);
    EXPECT_EQ(form.Answer().merge_percent, 99);
    EXPECT_EQ(form.Answer().size, 7);
    mpb->click();
    EXPECT_EQ(form.Answer().merge_percent, 0);
    merge->setChecked(true);
    percent->setValue(30);
    minutes->setValue(15);
    EXPECT_EQ(form.Answer().size, 15);
    EXPECT_EQ(form.Answer().merge_percent, 30);
    EXPECT_FALSE(form.Answer().bars_per_day);

    // A size of 0 keeps the dialog open, is told naming the field and writes nothing.
    TScriptedPrompt prompt;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    minutes->setFocus();
    minutes->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "0");
    form.findChild<QPushButton*>("OKButton")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(DeskIni().find("[Tamtick]"), std::string::npos);
    EXPECT_EQ(prompt.messages,
              std::vector<std::string>{"\"0\" does not fit \"Minutes per bar\": it takes a whole number from 1 to 99."});
    minutes->setValue(15);
    form.findChild<QPushButton*>("OKButton")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const TQvDeskIni ini;
    EXPECT_FALSE(ini.ReadBool("Tamtick", "Is Bars per day", true));
    EXPECT_EQ(ini.ReadInteger("Tamtick", "Minutes per bar", 0), 15);
    EXPECT_EQ(ini.ReadInteger("Tamtick", "Bars per day", 0), 7);
    EXPECT_TRUE(ini.ReadBool("Tamtick", "Extend last bar", false));
    EXPECT_EQ(ini.ReadInteger("Tamtick", "Extend Percent", 0), 30);

    // Shown again, the dialog reads what was written.
    TfrmTamtick again;
    EXPECT_TRUE(again.findChild<QRadioButton*>("MinutesPerBarRadio")->isChecked());
    EXPECT_FALSE(again.findChild<QSpinBox*>("BarsPerDayEdit")->isEnabled());
}

// A bars-per-day count typed wrong and then greyed by choosing minutes per
// bar is refused on OK with the choice that reaches it, which is made again,
// and the field takes the keyboard.
TEST_F(OptionDialogs, TamtickGreyedBarsPerDayIsRefusedWithItsChoice) {
    TScriptedPrompt prompt;
    TfrmTamtick form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* bpd = form.findChild<QRadioButton*>("BarsPerDayRadio");
    auto* bars = form.findChild<QSpinBox*>("BarsPerDayEdit");
    ASSERT_TRUE(bpd->isChecked());
    bars->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "0");
    QTest::mouseClick(form.findChild<QRadioButton*>("MinutesPerBarRadio"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(bars->isEnabled());
    QTest::mouseClick(form.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_EQ(prompt.messages.back(),
              "\"0\" does not fit \"Bars per day\": it takes a whole number from 1 to 99. \"Bars per day\" is read "
              "while \"Bars per day\" is checked: it is checked now, to mend \"Bars per day\".");
    EXPECT_TRUE(bpd->isChecked());
    EXPECT_TRUE(bars->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bars->hasFocus(); }, 5000));
    EXPECT_EQ(DeskIni().find("[Tamtick]"), std::string::npos);
}

}  // namespace

// Every colour list of a dialog is reached by Tab and works as a drop-down
// list from the keyboard: Down and Up step the colour, F4 opens the list,
// Down moves in it and Return takes the colour.
TEST_F(OptionDialogs, ColourListsTakeTabAndWorkFromTheKeyboard) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
    } cases[] = {
        {"Chart Colors", [] { return std::make_unique<TChartColorsForm>(); }},
        {"square options", [] { return std::make_unique<TfrmPTSqOptions>(); }},
    };
    const auto& basic = TColorCombo::BasicColors();
    const auto next_of = [&basic](int32_t color) {
        for (size_t i = 0; i + 1 < basic.size(); ++i)
            if (basic[i] == color) return basic[i + 1];
        return basic[basic.size() - 2];
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        const QList<TColorCombo*> combos = dialog->findChildren<TColorCombo*>();
        ASSERT_FALSE(combos.isEmpty());
        // Tab goes round the dialog through every colour list.
        QSet<TColorCombo*> reached;
        for (int i = 0; i < 200 && reached.size() < combos.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            if (auto* combo = qobject_cast<TColorCombo*>(focus)) reached.insert(combo);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        EXPECT_EQ(reached.size(), combos.size());
        // On one of them: Down and Up, then the list itself.
        TColorCombo* combo = combos.front();
        combo->SetSelectedColor(basic[3]);
        combo->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }, 5000));
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->SelectedColor(), basic[4]);
        QTest::keyClick(combo, Qt::Key_Up);
        EXPECT_EQ(combo->SelectedColor(), basic[3]);
        QTest::keyClick(combo, Qt::Key_F4);
        QWidget* popup = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 5000))
            << "F4 opened no list";
        // The keys go where the open list has the keyboard.
        QWidget* in_list = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(in_list, Qt::Key_Down);
        QTest::keyClick(in_list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
        EXPECT_EQ(combo->SelectedColor(), next_of(basic[3]));
        EXPECT_TRUE(dialog->isVisible()) << "Return in the list only takes the colour";
        dialog->reject();
    }
}

// Return, wherever the keyboard is as the dialog shows (its first field, or
// the dialog itself), presses OK in the dialogs that once ignored it: Tamtick
// Setup, Chart Colors, the wave-band options and the bar label options.
TEST_F(OptionDialogs, ReturnPressesOk) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
    } cases[] = {
        {"Tamtick Setup", [] { return std::make_unique<TfrmTamtick>(); }},
        {"Chart Colors", [] { return std::make_unique<TChartColorsForm>(); }},
        {"wave-band options", [] { return std::make_unique<TWaveBandOptionsForm>(); }},
        {"bar label options", [] { return std::make_unique<TfrmBarLabel>(nullptr); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QDialog> dialog = c.make();
        bool pressed = false;
        QObject::connect(dialog->findChild<QPushButton*>("OKButton"), &QPushButton::clicked, [&pressed] { pressed = true; });
        WhenModalShown([&dialog](QWidget*) {
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog.get();
            QTest::keyClick(focus, Qt::Key_Return);
            if (dialog->isVisible()) dialog->reject();
        });
        EXPECT_EQ(dialog->exec(), QDialog::Accepted) << c.what;
        EXPECT_TRUE(pressed) << c.what;
    }
}
