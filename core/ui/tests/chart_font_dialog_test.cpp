#include "core/ui/chart_font_dialog.h"

#include "core/ini_access.h"
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

class ChartFont : public ::testing::Test, protected TTestBase {
protected:
    // Acts on the font dialog once it is among the top-level windows.
    static void WhenDialogShown(std::function<void(QFontDialog*)> act, int tries = 500) {
        QTimer::singleShot(5, [act, tries] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFontDialog*>(w); dialog && dialog->isVisible()) {
                    act(dialog);
                    return;
                }
            }
            if (tries > 0) WhenDialogShown(act, tries - 1);
        });
    }
    std::string ReadIni() {
        std::ifstream in(root_ / "QV.INI");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ChartFont, OkWritesTheChosenFontAndCancelWritesNothing) {
    // A family of this machine that has a bold face.
    QString family;
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::bold(f, "Bold")) {
            family = f;
            break;
        }
    if (family.isEmpty()) GTEST_SKIP() << "no font with a bold face here";

    std::ofstream(root_ / "QV.INI") << "[price axis font]\nfontColor=255\nitalic=1\n";
    QFont started;
    WhenDialogShown([&](QFontDialog* dialog) {
        started = dialog->currentFont();
        QFont bold(family, 11);
        bold.setBold(true);
        bold.setItalic(false);
        dialog->setCurrentFont(bold);
        dialog->accept();
    });
    ASSERT_TRUE(EditChartFont("price axis font", nullptr, 0x00FF00));
    EXPECT_TRUE(started.italic()) << "the dialog starts from the stored font";

    TFontSettings font;
    LoadFontFromIni(font, "price axis font");
    EXPECT_EQ(font.name, family.toStdString());
    EXPECT_EQ(font.size, 11);
    EXPECT_EQ(font.color, 255) << "the stored colour stays";
    EXPECT_TRUE(font.bold);
    EXPECT_FALSE(font.italic);
    const std::string written = ReadIni();
    EXPECT_NE(written.find("bold=1"), std::string::npos) << written;
    EXPECT_NE(written.find("italic=0"), std::string::npos) << written;

    WhenDialogShown([&](QFontDialog* dialog) {
        QFont other(family, 20);
        other.setItalic(true);
        dialog->setCurrentFont(other);
        dialog->reject();
    });
    EXPECT_FALSE(EditChartFont("price axis font", nullptr));
    EXPECT_EQ(ReadIni(), written) << "Cancel writes nothing";

    WhenDialogShown([](QFontDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(EditChartFont("time axis font", nullptr));
    EXPECT_EQ(ReadIni().find("time axis font"), std::string::npos);
}

}  // namespace
