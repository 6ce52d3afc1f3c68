// The price-pane band and line dialogs driven from the main window's
// Indicators menu on the offscreen platform: the first Bollinger use draws
// eight identical bands, the Keltner dialog shows the pane's bands rather
// than the stored ones, Remove stores every line off, the percent band's
// picture follows its band type at once, the line lengths are cut to a short
// chart, and neither Cancel nor a value out of range at OK changes QvDesk.Ini
// or the pane.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/price_band_analyses.h"
#include "studies/ui/price_band_forms.h"
#include "studies/ui/price_band_slots.h"
#include "tools/tests/ui/shots.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <sstream>

namespace price_band_forms_ui_test {

std::string DeskIniBytes() {
    std::ifstream in(GetBaseFolder() + "QvDesk.Ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PriceBandFormsUi : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        RegisterPriceBandSlots();
        InstallPriceBandForms();
    }
    void TearDown() override {
        StudyServices() = TStudyServices{};
        RegisterChartBoxIndicators({});
        TMainWindowChartFixture::TearDown();
    }
    TIniFile Desk() const { return TIniFile(GetBaseFolder() + "QvDesk.Ini"); }

    // Opens the overlay item's dialog from the Indicators menu and lets `act`
    // work it; the caption must be `caption`. True when it closed with OK.
    bool RunFromMenu(const char* item, const QString& caption, const std::function<void(TPriceBandForm&)>& act) {
        QAction* a = main_->CommandMenu(TCommandId::Indicators1)->findChild<QAction*>(item);
        EXPECT_TRUE(a) << item;
        if (!a) return false;
        bool acted = false, accepted = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = dynamic_cast<TPriceBandForm*>(w);
            ASSERT_TRUE(form) << item;
            EXPECT_EQ(form->windowTitle(), caption);
            connect_accepted(*form, accepted);
            act(*form);
            acted = true;
            if (form->isVisible()) form->reject();
        });
        a->trigger();
        EXPECT_TRUE(acted) << item;
        return accepted;
    }
    // A chart of straight runs between turning points opened as the active window.
    TQvChartBox* OpenTurningChart(const std::string& name, const std::vector<std::pair<int, float>>& turns) {
        TChartChildWindow* w = OpenChartWithTab(*main_, AddTurningChart(name, turns), true);
        if (!w) return nullptr;
        return main_->ActiveChartBox() == w->ChartBox() ? w->ChartBox() : nullptr;
    }
    static void connect_accepted(QDialog& d, bool& accepted) {
        QObject::connect(&d, &QDialog::accepted, &d, [&accepted] { accepted = true; });
    }
    static void Click(QWidget& form, const char* name) {
        auto* b = form.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static QString Text(QWidget& form, const char* name) {
        auto* e = form.findChild<TBandEntryField*>(name);
        return e ? e->text() : QString("<none>");
    }
};

TEST_F(PriceBandFormsUi, FirstBollingerUseDrawsEightIdenticalBands) {
    const bool ok = RunFromMenu("mnutiBOLL", "Standard Deviation (Bollinger) Bands", [&](TPriceBandForm& form) {
        EXPECT_EQ(form.HelpContext(), 1190);
        for (const char* name : {"DrawBand", "DrawBand5", "DrawBand8"})
            EXPECT_TRUE(form.findChild<QCheckBox*>(name)->isChecked()) << name;
        EXPECT_EQ(Text(form, "Length"), "21");
        EXPECT_EQ(Text(form, "Std8"), "2.000");
        Click(form, "cmdOK");
    });
    EXPECT_TRUE(ok);
    auto* a = dynamic_cast<TTIBollingerAnalysis*>(PanePriceAnalysis(*box_, TPriceSlot::kBollingerBands));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->Valid());
    for (const TBollingerBandSet& s : a->GetSets()) {
        EXPECT_TRUE(s.drawBand && s.built && !s.drawMiddle);
        EXPECT_EQ(s.length, 21);
        EXPECT_FLOAT_EQ(s.std, 2);
        EXPECT_EQ(s.priceType, 0);
        EXPECT_EQ(s.maType, 0);
    }
    EXPECT_EQ(a->GetSets()[0].bandColor, 0x0000FF);
    EXPECT_EQ(a->GetSets()[7].bandColor, 0x0AD6FA);
    EXPECT_TRUE(Desk().ReadBool("Bollinger", "DrawBand8", false));
    // The menu checks the overlay now shown.
    QMenu* menu = main_->CommandMenu(TCommandId::Indicators1);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(menu->findChild<QAction*>("mnutiBOLL")->isChecked());
    EXPECT_FALSE(menu->findChild<QAction*>("mnutiMALIN")->isChecked());
}

TEST_F(PriceBandFormsUi, KeltnerShowsThePanesBandsNotTheStoredOnes) {
    Desk().WriteInteger("KeltnerAverage", "ATR1", 30);
    TTITrueRangeMovingAverageAnalysis::Sets sets{TTrueRangeBandSet::Default(1), TTrueRangeBandSet::Default(2)};
    sets[0].drawBand = true;
    sets[0].atr = 14;
    sets[1].drawMiddle = true;
    sets[1].upperFacter = 3.25f;
    SetPanePriceAnalysis(*box_, TPriceSlot::kKeltnerBands,
                         std::make_unique<TTITrueRangeMovingAverageAnalysis>(&box_->View(), sets));
    RunFromMenu("mnutiATRBND", "Keltner  Average True Range Bands", [&](TPriceBandForm& form) {
        EXPECT_EQ(form.HelpContext(), 1150);
        EXPECT_EQ(Text(form, "ATR1"), "14");
        EXPECT_EQ(Text(form, "UpperFactor2"), "3.25");
        EXPECT_TRUE(form.findChild<QCheckBox*>("DrawMiddleLine2")->isChecked());
        Click(form, "cmdCancel");
    });
    // Cancel kept the pane's analysis and the stored section.
    auto* a = dynamic_cast<TTITrueRangeMovingAverageAnalysis*>(PanePriceAnalysis(*box_, TPriceSlot::kKeltnerBands));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetSets()[0].atr, 14);
    EXPECT_EQ(Desk().ReadInteger("KeltnerAverage", "ATR1", 0), 30);
}

TEST_F(PriceBandFormsUi, RemoveStoresEveryMovingAverageLineOff) {
    RunFromMenu("mnutiMALIN", "Moving Average Lines", [&](TPriceBandForm& form) { Click(form, "cmdOK"); });
    auto* lines = PanePriceAnalysis(*box_, TPriceSlot::kMovingAverageLines);
    ASSERT_TRUE(lines && lines->HasVisibleLines());
    const bool ok = RunFromMenu("mnutiMALIN", "Moving Average Lines", [&](TPriceBandForm& form) {
        EXPECT_TRUE(form.findChild<QCheckBox*>("DrawLine4")->isChecked());
        Click(form, "cmdRemove");
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(ok);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Desk().ReadString("MovingAverageLines", "DrawLine" + std::to_string(n), "?"), "0") << n;
    // What replaced the lines draws nothing and is not saved with the workspace.
    lines = PanePriceAnalysis(*box_, TPriceSlot::kMovingAverageLines);
    ASSERT_TRUE(lines);
    EXPECT_FALSE(lines->HasVisibleLines());
    pugi::xml_document doc;
    ChartBoxIndicators().write(*box_, doc.append_child("indicators"));
    EXPECT_FALSE(doc.child("indicators").child("ma"));
}

// A length of 0 left by Tab is told at once, naming the field, which keeps
// the text and the keyboard. Remove, which draws nothing, does not need it:
// the dialog closes with every line off, and the refused text is not stored.
TEST_F(PriceBandFormsUi, AZeroLengthIsToldWhenLeftAndRemoveDoesNotNeedIt) {
    Desk().WriteInteger("MovingAverageLines", "Length1", 30);
    TScriptedPrompt prompt;
    const bool ok = RunFromMenu("mnutiMALIN", "Moving Average Lines", [&](TPriceBandForm& form) {
        auto* length = form.findChild<TBandEntryField*>("Length1");
        ASSERT_TRUE(length);
        EXPECT_EQ(length->text(), "30");
        ASSERT_TRUE(ActivateForKeys(&form));
        length->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "0");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.empty(); }, 5000)) << "a 0 left by Tab says nothing";
        EXPECT_EQ(prompt.messages[0], "\"0\" does not fit \"length (1)\": it takes a whole number from 1 to 399.");
        EXPECT_TRUE(QTest::qWaitFor([&] { return length->hasFocus(); }, 5000));
        EXPECT_EQ(length->text(), "0");
        Click(form, "cmdRemove");
        EXPECT_FALSE(form.isVisible()) << "Remove refused a length it does not need";
    });
    EXPECT_TRUE(ok);
    QTest::qWait(1);
    EXPECT_EQ(prompt.messages.size(), 1u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Desk().ReadString("MovingAverageLines", "DrawLine" + std::to_string(n), "?"), "0") << n;
    EXPECT_EQ(Desk().ReadInteger("MovingAverageLines", "Length1", 0), 30);
    auto* lines = PanePriceAnalysis(*box_, TPriceSlot::kMovingAverageLines);
    ASSERT_TRUE(lines);
    EXPECT_FALSE(lines->HasVisibleLines());
}

TEST_F(PriceBandFormsUi, SwitchingBandTwoToPointChangesItsPictureAtOnce) {
    RunFromMenu("mnutiMAPCT", "Moving Average Bands", [&](TPriceBandForm& form) {
        auto* upper2 = form.findChild<TBandEntryField*>("UpperFactor2");
        ASSERT_TRUE(upper2);
        EXPECT_EQ(upper2->Picture(), "##.##%");
        auto* type2 = form.findChild<QComboBox*>("BandType2");
        type2->setFocus();
        QTest::keyClick(type2, Qt::Key_Down);
        EXPECT_EQ(type2->currentText(), "Point");
        EXPECT_EQ(upper2->Picture(), "##.##");
        EXPECT_EQ(form.findChild<TBandEntryField*>("LowerFactor2")->Picture(), "##.##");
        EXPECT_EQ(form.findChild<TBandEntryField*>("UpperFactor1")->Picture(), "##.##%");
        Click(form, "cmdOK");
    });
    auto* a = dynamic_cast<TTIMovingAveragePercentAnalysis*>(PanePriceAnalysis(*box_, TPriceSlot::kPercentBands));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetSets()[1].bandType, 1);
    EXPECT_EQ(Desk().ReadInteger("MovingAveragePercent", "BandType2", -1), 1);
}

TEST_F(PriceBandFormsUi, AValueOutOfRangeKeepsTheDialogOpenAndWritesNothing) {
    Desk().WriteInteger("DynamicMovingAverageLines", "Length1", 21);
    const std::string before = DeskIniBytes();
    TScriptedPrompt prompt;
    RunFromMenu("mnutiDMA", "Dynamic Moving Average Bands", [&](TPriceBandForm& form) {
        auto* length = form.findChild<TBandEntryField*>("Length2");
        length->selectAll();
        QTest::keyClicks(length, "1");
        Click(form, "cmdOK");
        EXPECT_TRUE(form.isVisible());
        // Cancel afterwards changes nothing either.
        Click(form, "cmdCancel");
    });
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "\"1\" does not fit \"length (2)\": it takes a whole number from 2 to 399.");
    EXPECT_EQ(DeskIniBytes(), before);
    EXPECT_EQ(PanePriceAnalysis(*box_, TPriceSlot::kDynamicBands), nullptr);
}

// Enter in a field presses OK in each of the five dialogs.
TEST_F(PriceBandFormsUi, EnterInAFieldPressesOk) {
    const struct { const char* item; const char* caption; } dialogs[] = {
        {"mnutiATRBND", "Keltner  Average True Range Bands"},
        {"mnutiBOLL", "Standard Deviation (Bollinger) Bands"},
        {"mnutiDMA", "Dynamic Moving Average Bands"},
        {"mnutiMALIN", "Moving Average Lines"},
        {"mnutiMAPCT", "Moving Average Bands"},
    };
    for (const auto& d : dialogs) {
        bool was_default = false;
        const bool ok = RunFromMenu(d.item, d.caption, [&](TPriceBandForm& form) {
            was_default = form.findChild<QPushButton*>("cmdOK")->isDefault();
            TBandEntryField* field = nullptr;
            for (TBandEntryField* f : form.findChildren<TBandEntryField*>())
                if (!field && f->isEnabled()) field = f;
            ASSERT_TRUE(field) << d.item;
            ASSERT_TRUE(ActivateForKeys(&form)) << d.item;
            field->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_TRUE(was_default) << d.item;
        EXPECT_TRUE(ok) << d.item;
    }
}

TEST_F(PriceBandFormsUi, OnFifteenBarsTheLineLengthsAreCutToFourteen) {
    TQvChartBox* box = OpenTurningChart("Short", {{1, 10}, {15, 24}});
    ASSERT_TRUE(box);
    ASSERT_EQ(box->GetChart()->LastBarIndex(), 15);
    RunFromMenu("mnutiMALIN", "Moving Average Lines", [&](TPriceBandForm& form) {
        EXPECT_EQ(Text(form, "Length1"), "14");
        EXPECT_EQ(Text(form, "Length2"), "14");
        EXPECT_EQ(Text(form, "Length3"), "13");
        EXPECT_EQ(Text(form, "Length4"), "5");
        Click(form, "cmdCancel");
    });
    EXPECT_EQ(PanePriceAnalysis(*box, TPriceSlot::kMovingAverageLines), nullptr);
}

// A band drawn over the bars lies on the pane's pixels at its value: the
// first Bollinger band (red) and the moving-average lines (blue line 1).
TEST_F(PriceBandFormsUi, ThePaneDrawsTheBandsAtTheirValues) {
    // Swings wide against the bars' ranges, so the bands clear the bars.
    box_ = OpenTurningChart("Swinging", {{1, 50}, {30, 90}, {60, 45}, {90, 100}, {120, 60}, {150, 95}});
    ASSERT_TRUE(box_);
    RunFromMenu("mnutiBOLL", "Standard Deviation (Bollinger) Bands", [&](TPriceBandForm& form) {
        Click(form, "cmdNone");
        EXPECT_FALSE(form.findChild<QCheckBox*>("DrawBand")->isChecked());
        QTest::mouseClick(form.findChild<QCheckBox*>("DrawBand"), Qt::LeftButton, {}, QPoint(4, 4));
        Click(form, "cmdOK");
    });
    RunFromMenu("mnutiMALIN", "Moving Average Lines", [&](TPriceBandForm& form) { Click(form, "cmdOK"); });
    auto* boll = dynamic_cast<TTIBollingerAnalysis*>(PanePriceAnalysis(*box_, TPriceSlot::kBollingerBands));
    ASSERT_TRUE(boll && boll->Valid());
    EXPECT_TRUE(boll->GetSets()[0].built);
    EXPECT_FALSE(boll->GetSets()[1].drawBand);
    box_->RepaintNow();
    const QImage image = box_->Image();
    TChartView& view = box_->View();
    const TBandSeries& band = boll->SeriesOf(0);
    int checked = 0;
    for (int bar = view.FirstVisibleBar + 1; bar < view.LastVisibleBar && checked < 5; ++bar) {
        const TBar& b = box_->GetChart()->GetBar(bar);
        const int x = view.TimeToX(view.GetBarXValue(bar));
        const int y = view.PriceToY(band.upper->GetValue(bar));
        // Where the band clears the bar (and the value lines), its pixel shows.
        const bool on_bar = y + 3 >= view.PriceToY(b.High) && y - 3 <= view.PriceToY(b.Low);
        if (on_bar || (x < 320 && y < 100) || y < 0 || y >= image.height() || x < 0 || x >= image.width()) continue;
        EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 0)) << "bar " << bar << " at " << x << "," << y;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255)) ++blue;
    EXPECT_GT(blue, image.width() / 4);
}

// A time-study pane's "Technical Indicators": its five price-pane items
// open the same dialogs as the main window's Indicators menu (checking one
// shows its analysis over the prices), and unchecking one takes it off.
// "Save Template As" follows: a chart with only these analyses has indicators.
TEST_F(PriceBandFormsUi, PanePopupOverlayItemsShowAndRemoveTheirAnalyses) {
    TTimeStudyManager& panes = window_->TimeStudies();
    TQvTimeStudyBox* pane = panes.GetOrAddPane(0);
    ASSERT_TRUE(pane);
    window_->ArrangePanes();
    QApplication::processEvents();
    QMenu* popup = window_->findChild<QMenu*>("TimeStudyPopUpMenu");
    QMenu* sub = window_->findChild<QMenu*>("TechnicalIndicatorsSubMenu");
    ASSERT_TRUE(popup && sub);
    auto item = [&](const char* caption) -> QAction* {
        emit pane->customContextMenuRequested(QPoint(5, 5));
        popup->hide();
        for (QAction* a : sub->actions())
            if (a->text() == caption) return a;
        ADD_FAILURE() << caption;
        return nullptr;
    };
    auto save_template_enabled = [&] {
        main_->UpdateCommandStates();
        return main_->CommandAction(TCommandId::SaveAsTemplateMenuItem)->isEnabled();
    };
    // The pane holds no indicator: nothing to save in a template yet.
    EXPECT_FALSE(save_template_enabled());

    struct Row {
        const char* caption;
        const char* title;
        TPriceSlot slot;
    };
    const Row rows[] = {
        {"&Keltner Average True Range Bands", "Keltner  Average True Range Bands", TPriceSlot::kKeltnerBands},
        {"Dynamic Moving &Average...", "Dynamic Moving Average Bands", TPriceSlot::kDynamicBands},
        {"Moving  Average &Lines...", "Moving Average Lines", TPriceSlot::kMovingAverageLines},
        {"Moving Average Bands...", "Moving Average Bands", TPriceSlot::kPercentBands},
        {"Standard Deviation (&Bollinger) Bands", "Standard Deviation (Bollinger) Bands", TPriceSlot::kBollingerBands},
    };
    for (const Row& r : rows) {
        QAction* a = item(r.caption);
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->isChecked()) << r.caption;
        bool opened = false;
        WhenModalShown([&](QWidget* w) {
            auto* form = dynamic_cast<TPriceBandForm*>(w);
            ASSERT_TRUE(form) << r.caption;
            EXPECT_EQ(form->windowTitle().toStdString(), r.title);
            // Every line of the dialog drawn, then OK.
            for (QCheckBox* c : form->findChildren<QCheckBox*>())
                if (c->objectName().startsWith("Draw")) c->setChecked(true);
            Click(*form, "cmdOK");
            opened = true;
        });
        a->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(opened) << r.caption;
        ASSERT_TRUE(PanePriceAnalysis(*box_, r.slot)) << r.caption;
        EXPECT_TRUE(save_template_enabled()) << r.caption;
        a = item(r.caption);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->isChecked()) << r.caption << ": the item shows it is on";
        if (r.slot == TPriceSlot::kKeltnerBands) {
            // The popup with its submenu open, for looking at.
            popup->popup(window_->mapToGlobal(QPoint(40, 40)));
            sub->popup(window_->mapToGlobal(QPoint(60, 60)));
            QApplication::processEvents();
            SaveShot(sub, "pane-popup-overlays");
            sub->hide();
            popup->hide();
        }
        // Unchecked, it goes from the pane.
        a->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(PanePriceAnalysis(*box_, r.slot)) << r.caption;
        EXPECT_FALSE(item(r.caption)->isChecked()) << r.caption;
    }
    EXPECT_FALSE(save_template_enabled()) << "no analysis is left";
    EXPECT_EQ(panes.PaneCount(), 1) << "the price-pane items leave the time-study pane alone";
}

}  // namespace price_band_forms_ui_test
