// Tests of the ratio panels driven as a user does: rows loaded from and saved
// to QvDesk.Ini, the width toggle and colour choice, All and None, named sets
// saved and loaded through their buttons, and the maximum check.
#include "tools/ui/ratios_setup.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "tools/ratio_panel_layout.h"
#include "core/ui/color_combo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

namespace {

class RatioPanel : public ::testing::Test, protected TTestBase {
protected:
    void WriteDesk(const std::string& text) const { std::ofstream(root_ / "QvDesk.Ini") << text; }

    // The panel of the retracement dialog: 16 rows in 2 columns, one field
    // with three decimals, width toggle, colour, All/None and named sets.
    static void MakeRetracementPanel(TQVRatiosWithSetsSetup& p) {
        p.SetHasWidthControl(true);
        p.SetHasColorControl(true);
        p.SetHasAllNoneButtons(true);
        p.SetDecimalDigits(3);
        p.SetColumnCount(2);
        p.SetRatioCount(16);
        p.IniSection = "FibPriceRetRatios";
        p.FileExtension = "RET";
    }

    static void Type(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

TEST_F(RatioPanel, ShapeSettersRebuildTheRowsAndSizeThePanel) {
    TQVRatiosSetup p;
    p.SetHasWidthControl(true);
    p.SetHasColorControl(true);
    p.SetRatioCount(16);
    Type(p.Field(0), "5");
    p.SetColumnCount(3);  // 16 rows in 3 columns become 18
    EXPECT_EQ(p.RatioCount(), 18);
    EXPECT_EQ(p.findChildren<QCheckBox*>().size(), 18);
    EXPECT_EQ(p.Field(0)->text(), "");  // what was typed is gone
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.CheckBox(i)->isChecked(), i % 2 == 1) << i;

    TRatioPanelShape s;
    s.ratio_count = 18;
    s.column_count = 3;
    s.has_width = s.has_color = true;
    EXPECT_EQ(p.size(), QSize(PanelWidth(s), PanelHeight(s)));
    EXPECT_EQ(p.Field(7)->x(), FieldX(s, 7, 0));
    EXPECT_EQ(p.ColorCombo(7)->x(), ComboX(s, 7));
    EXPECT_EQ(p.WidthControl(7)->Button()->x(), ToggleX(s, 7));

    p.SetColumnSpace(-5);  // ignored
    EXPECT_EQ(p.ColumnSpace(), 10);
    p.SetEditCount(2);
    EXPECT_EQ(p.findChildren<QLabel*>().size(), 18);  // one " x " per row
    EXPECT_EQ(p.Field(17, 1)->width(), 50);
}

TEST_F(RatioPanel, RowsReadFromTheIniAreEditedAndWrittenBack) {
    WriteDesk("[FibPriceRetRatios]\nR1=1,0.382\nWidth1=2\nColor1=255\nR2=0,0,5\nWidth2=3\nR3=1,\nR4=1,abc\n");
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    p.DefaultColor = 32768;
    Type(p.Field(2), "7");
    p.LoadFromIni();
    EXPECT_TRUE(p.CheckBox(0)->isChecked());
    EXPECT_EQ(p.Field(0)->text(), "0.382");
    EXPECT_EQ(p.WidthControl(0)->Width(), 1);
    EXPECT_EQ(p.ColorCombo(0)->SelectedColor(), 255);
    EXPECT_FALSE(p.CheckBox(1)->isChecked());
    EXPECT_EQ(p.Field(1)->text(), "0.5");
    EXPECT_EQ(p.WidthControl(1)->Width(), 3);
    EXPECT_EQ(p.ColorCombo(1)->SelectedColor(), 32768);  // missing: the default colour
    EXPECT_EQ(p.Field(2)->text(), "0");  // "1," holds no value: the row's default
    EXPECT_FALSE(p.CheckBox(2)->isChecked());
    EXPECT_EQ(p.Field(3)->text(), "0");  // not a number: the row's default
    EXPECT_FALSE(p.CheckBox(3)->isChecked());

    // The user checks row 2, types a ratio, thickens row 1 and picks blue for row 2.
    Click(p.CheckBox(1));
    Type(p.Field(1), "0.618");
    Click(p.WidthControl(0)->Button());
    p.ColorCombo(1)->setFocus();
    QTest::keyClick(p.ColorCombo(1), Qt::Key_Home);
    for (int k = 0; k < 12; ++k) QTest::keyClick(p.ColorCombo(1), Qt::Key_Down);
    p.SaveToIni();

    const TQvDeskIni ini;
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "R2", ""), "1,0.618");
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "Width1", ""), "3");
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "Width2", ""), "3");
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "Color1", ""), "255");
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "Color2", ""), "16711680");
    EXPECT_EQ(ini.ReadString("FibPriceRetRatios", "R16", ""), "0,0");  // missing rows read as "0,0"
}

TEST_F(RatioPanel, AnEmptySectionNeitherReadsNorWrites) {
    WriteDesk("[]\nR1=1,5\n");
    TQVRatiosSetup p;
    p.SetRatioCount(2);
    p.LoadFromIni();
    EXPECT_EQ(p.Field(0)->text(), "");
    p.SaveToIni();
    std::ifstream in(root_ / "QvDesk.Ini");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[]\nR1=1,5\n");
}

TEST_F(RatioPanel, AllAndNoneCheckEveryRowAndEveryEditClearsTheSetName) {
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    EXPECT_EQ(p.GetSetName(), "None");
    int changes = 0;
    p.OnChange = [&](TQVRatiosSetup* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    Click(p.AllButton());
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(p.CheckBox(i)->isChecked()) << i;
    EXPECT_EQ(p.GetSetName(), "");
    EXPECT_EQ(changes, 8);  // the rows that were not checked yet

    p.SetSetName("Fib");
    Click(p.NoneButton());
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(p.CheckBox(i)->isChecked()) << i;
    EXPECT_EQ(p.GetSetName(), "");

    p.SetSetName("Fib");
    Type(p.Field(4), "2");
    EXPECT_EQ(p.GetSetName(), "");
    p.SetSetName("Fib");
    Click(p.CheckBox(3));
    EXPECT_EQ(p.GetSetName(), "");
    // The look of a row is no edit of its values.
    p.SetSetName("Fib");
    Click(p.WidthControl(3)->Button());
    EXPECT_EQ(p.GetSetName(), "Fib");
}

TEST_F(RatioPanel, SetsAreSavedAndLoadedThroughTheirButtons) {
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    p.LoadFromIni();  // every row holds a number, as in the dialogs
    p.SelectNone();
    Click(p.CheckBox(0));
    Type(p.Field(0), "0.786");
    Click(p.WidthControl(0)->Button());
    QStringList filters;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        QTest::keyClicks(name, "Deep");
        QTest::keyClick(name, Qt::Key_Return);
    });
    Click(p.SaveSetButton());
    EXPECT_EQ(filters, QStringList{"QV Set files (*.RET)"});
    const auto saved = root_ / "QVSets" / "Deep.RET";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(p.GetSetName(), "Deep");

    // Rows change, then the set comes back through "Load Set".
    p.SelectAll();
    Type(p.Field(0), "3");
    std::filesystem::copy_file(saved, root_ / "QVSets" / "Deep.v2.old.RET");
    WhenModalShown([&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        name->clear();
        QTest::keyClicks(name, "Deep.v2.old.RET");
        QTest::keyClick(name, Qt::Key_Return);
    });
    Click(p.LoadSetButton());
    EXPECT_EQ(p.GetSetName(), "Deep.v2.old");  // only the set's extension is one
    EXPECT_TRUE(p.CheckBox(0)->isChecked());
    EXPECT_FALSE(p.CheckBox(1)->isChecked());
    EXPECT_EQ(p.Field(0)->text(), "0.786");
    EXPECT_EQ(p.WidthControl(0)->Width(), 3);
}

// "Save Set" refuses a row without a number before it asks for a file name, as
// the dialogs' OK does: a set file holds only rows its reader takes.
TEST_F(RatioPanel, SaveSetRefusesARowWithoutANumberBeforeAskingForAName) {
    TScriptedPrompt prompt;
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    p.LoadFromIni();
    Type(p.Field(4), "-");
    EXPECT_EQ(FileDialogsDuring([&] { Click(p.SaveSetButton()); }), 0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_NE(prompt.messages[0].find("\"Row 5\""), std::string::npos) << prompt.messages[0];
    EXPECT_EQ(p.focusWidget(), p.Field(4));
    EXPECT_FALSE(std::filesystem::exists(root_ / "QVSets")) << "nothing written";
}

TEST_F(RatioPanel, SetFileHooksAndAnUnreadableFile) {
    TScriptedPrompt prompt;
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    p.OnSave = [&](pugi::xml_node root) { p.WriteKind(root); };
    std::string kind;
    p.OnLoad = [&](pugi::xml_node set) { kind = p.ReadKind(set.parent()); };
    const std::string path = (root_ / "Mine.RET").string();
    p.SaveToFile(path);
    p.LoadSetFile(path);
    EXPECT_EQ(kind, "price");
    EXPECT_EQ(p.GetSetName(), "Mine");

    std::ofstream(root_ / "Bad.RET") << "<QV4><set>";
    Type(p.Field(0), "1.5");
    p.SetSetName("Mine");
    p.LoadSetFile((root_ / "Bad.RET").string());
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Unable to open \"" + (root_ / "Bad.RET").string() + "\"");
    EXPECT_EQ(p.Field(0)->text(), "1.5");
    EXPECT_EQ(p.GetSetName(), "Mine");  // nothing was loaded
}

TEST_F(RatioPanel, CheckMaximumBeepsAndFocusesTheFirstCheckedRowAboveTheLimit) {
    TQVRatiosWithSetsSetup p;
    MakeRetracementPanel(p);
    int beeps = 0;
    p.SetBeep([&] { ++beeps; });
    p.show();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.SelectNone();
    Type(p.Field(12), "5");  // checked but before the first row
    Click(p.CheckBox(12));
    Type(p.Field(13), "2");  // above the limit but not checked
    Type(p.Field(14), "0.5");
    Click(p.CheckBox(14));
    Click(p.CheckBox(15));
    Type(p.Field(15), "1.5");
    EXPECT_FALSE(p.CheckMaximum(13, 17, 1));  // rows beyond the last are left out
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(p.Field(15)->hasFocus());
    EXPECT_TRUE(p.CheckMaximum(13, 14, 1));
    EXPECT_EQ(beeps, 1);
}

TEST_F(RatioPanel, ColourComboShowsSwatchesAndKeepsAnyColour) {
    TColorCombo combo;
    EXPECT_EQ(combo.count(), 16);
    EXPECT_EQ(combo.maxVisibleItems(), 16);
    EXPECT_EQ(combo.height(), 18);
    EXPECT_TRUE(combo.focusPolicy() & Qt::TabFocus) << "reached by Tab";
    for (int i = 0; i < combo.count(); ++i) EXPECT_TRUE(combo.itemText(i).isEmpty()) << i;

    std::vector<int32_t> heard;
    QObject::connect(&combo, &TColorCombo::ColorChanged, [&](int32_t c) { heard.push_back(c); });
    combo.SetSelectedColor(0x808080);
    EXPECT_EQ(combo.currentIndex(), 7);
    combo.SetSelectedColor(0x123456);  // not basic: one extra swatch
    EXPECT_EQ(combo.count(), 17);
    EXPECT_EQ(combo.SelectedColor(), 0x123456);
    combo.SetSelectedColor(0x654321);  // still one extra swatch
    EXPECT_EQ(combo.count(), 17);
    EXPECT_EQ(combo.SelectedColor(), 0x654321);
    combo.SetSelectedColor(0x654321);  // the same colour again is no change
    EXPECT_EQ(heard, (std::vector<int32_t>{0x808080, 0x123456, 0x654321}));
}

// With QV_SHOT_DIR set, leaves a picture of the Gann angles panel on a dialog.
TEST_F(RatioPanel, Picture) {
    const char* dir = std::getenv("QV_SHOT_DIR");
    if (!dir) GTEST_SKIP() << "QV_SHOT_DIR not set";
    QWidget dialog;
    dialog.setWindowTitle("Gann Angles");
    auto* p = new TQVRatiosWithSetsSetup(&dialog);
    p->SetHasWidthControl(true);
    p->SetHasColorControl(true);
    p->SetHasAllNoneButtons(true);
    p->SetDecimalDigits(3);
    p->SetEditCount(2);
    p->SetColumnCount(2);
    p->SetRatioCount(18);
    p->IniSection = "GannOptions";
    WriteDesk("[GannOptions]\nR1=1,4x1\nR2=1,3x1\nColor2=255\nR3=1,2x1\nWidth3=3\nR4=0,3x2\nR5=1,1x1\nWidth5=3\n"
              "Color5=16711680\nR6=0,2x3\nR7=1,1x2\nR8=0,1x3\nR9=0,1x4\n");
    p->LoadFromIni();
    p->SetSetName("Classic");
    dialog.resize(p->size());
    dialog.show();
    dialog.grab().save(QString::fromUtf8(dir) + "/ratios-panel.png");
    p->ColorCombo(4)->showPopup();
    p->ColorCombo(4)->view()->window()->grab().save(QString::fromUtf8(dir) + "/ratios-colours.png");
    p->ColorCombo(4)->hidePopup();
}

}  // namespace
