// The chart font commands on the program's own font dialog: the dialog starts
// from the stored font, OK writes what its controls hold (colour and effects
// included), Cancel writes nothing.
#include "core/ui/chart_font_dialog.h"

#include "core/ini_access.h"
#include "core/ui/color_combo.h"
#include "core/ui/font_dialog.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSpinBox>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Drives the chart font command end to end: a test writes QV.INI, queues an action for the dialog,
// then calls EditChartFont, which blocks until that action presses a button. The action must be
// queued before the call, since nothing else would close the modal dialog. Results are checked
// through LoadFontFromIni and through the raw file text.
class ChartFont : public ::testing::Test, protected TTestBase {
protected:
    // Acts on the font dialog once it is the modal window.
    static void WhenDialogShown(std::function<void(TFontDialog&)> act) {
        // act is captured by copy, because it runs later, when the caller's temporary function
        // object is gone.
        WhenModalShown([act](QWidget* w) {
            auto* dialog = qobject_cast<TFontDialog*>(w);
            ASSERT_TRUE(dialog) << "the program's font dialog is up";
            act(*dialog);
        });
    }
    // Finds a control by type and object name, so renaming a control in the dialog breaks these
    // tests.
    template <class T>
    static T* Control(TFontDialog& d, const char* name) {
        T* c = d.findChild<T*>(name);
        EXPECT_TRUE(c) << name;
        return c;
    }
    // Returns the whole file as text, so two readings can be compared for any change at all.
    std::string ReadIni() {
        std::ifstream in(root_ / "QV.INI");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ChartFont, OkWritesTheChosenFontColourAndEffectsAndCancelWritesNothing) {
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty()) GTEST_SKIP() << "no fonts here";
    const QString family = families.front();

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog reads it.
    std::ofstream(root_ / "QV.INI") << "[price axis font]\nfontColor=255\nitalic=1\nunderline=1\n";
    // Each starts at a value the test does not expect, so an action that never ran shows up as a
    // failure.
    bool started_italic = false, started_underline = false;
    int32_t started_color = -1;
    WhenDialogShown([&](TFontDialog& d) {
        // Read before anything is changed below, to catch what the dialog loaded.
        started_italic = Control<QCheckBox>(d, "ItalicCheck")->isChecked();
        started_underline = Control<QCheckBox>(d, "UnderlineCheck")->isChecked();
        started_color = Control<TColorCombo>(d, "FontColorCombo")->SelectedColor();
        Control<QFontComboBox>(d, "FontFamilyCombo")->setCurrentFont(QFont(family));
        Control<QSpinBox>(d, "FontSizeEdit")->setValue(11);
        Control<QCheckBox>(d, "BoldCheck")->setChecked(true);
        // Italic and underline were stored as on; switching them off checks that OK also
        // overwrites a set flag with a cleared one.
        Control<QCheckBox>(d, "ItalicCheck")->setChecked(false);
        Control<QCheckBox>(d, "UnderlineCheck")->setChecked(false);
        Control<QCheckBox>(d, "StrikeOutCheck")->setChecked(true);
        Control<TColorCombo>(d, "FontColorCombo")->SetSelectedColor(0x800000);  // navy
        Control<QPushButton>(d, "OKButton")->click();
    });
    // The colour passed here differs from the stored 255, so finding 255 in the dialog proves that
    // the stored colour wins.
    ASSERT_TRUE(EditChartFont("price axis font", nullptr, 0x00FF00));
    EXPECT_TRUE(started_italic) << "the dialog starts from the stored font";
    EXPECT_TRUE(started_underline);
    EXPECT_EQ(started_color, 255);

    TFontSettings font;
    LoadFontFromIni(font, "price axis font");
    // The name goes through QFont as it did in the combo box, so both sides have the same form.
    EXPECT_EQ(font.name, QFont(family).family().toStdString());
    EXPECT_EQ(font.size, 11);
    EXPECT_EQ(font.color, 0x800000) << "the colour chosen in the dialog";
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic);
    EXPECT_FALSE(font.underline);
    EXPECT_TRUE(font.strike_out);
    const std::string written = ReadIni();
    EXPECT_NE(written.find("strikeOut=1"), std::string::npos) << written;

    // Size and colour are changed before Cancel, so a dialog that wrote its values anyway would
    // alter the file.
    WhenDialogShown([&](TFontDialog& d) {
        Control<QSpinBox>(d, "FontSizeEdit")->setValue(20);
        Control<TColorCombo>(d, "FontColorCombo")->SetSelectedColor(0);
        Control<QPushButton>(d, "CancelButton")->click();
    });
    EXPECT_FALSE(EditChartFont("price axis font", nullptr));
    EXPECT_EQ(ReadIni(), written) << "Cancel writes nothing";

    // A section without keys starts from the caller's colour.
    WhenDialogShown([&](TFontDialog& d) {
        started_color = Control<TColorCombo>(d, "FontColorCombo")->SelectedColor();
        d.reject();
    });
    // This section is not in the file, so the passed colour must appear, and rejecting must not
    // create the section.
    EXPECT_FALSE(EditChartFont("time axis font", nullptr, 0x00FF00));
    EXPECT_EQ(started_color, 0x00FF00);
    EXPECT_EQ(ReadIni().find("time axis font"), std::string::npos);
}

// A spin box clamps a value to its range, so a maximum below 96 would show a smaller size, and OK
// would store it although only the colour was touched.
TEST_F(ChartFont, AStoredSizeBeyondTheUsualRangeIsKeptWhenOnlyTheColourChanges) {
    std::ofstream(root_ / "QV.INI") << "[price axis font]\nfontsize=96\nfontColor=255\n";
    int shown = 0;
    WhenDialogShown([&](TFontDialog& d) {
        shown = Control<QSpinBox>(d, "FontSizeEdit")->value();
        Control<TColorCombo>(d, "FontColorCombo")->SetSelectedColor(0x800000);
        Control<QPushButton>(d, "OKButton")->click();
    });
    ASSERT_TRUE(EditChartFont("price axis font", nullptr));
    EXPECT_EQ(shown, 96);
    TFontSettings font;
    LoadFontFromIni(font, "price axis font");
    EXPECT_EQ(font.size, 96);
    EXPECT_EQ(font.color, 0x800000);
}

}  // namespace
