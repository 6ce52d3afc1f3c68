// The about box as the user opens it from the Help menu of the main window:
// the product, the version, the picture and the maker's lines in their order,
// a fixed form that no drag resizes, and a click on the panel that closes it.
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/run_command.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_form.h"
#include "tools/tests/ui/shots.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

class AboutBox : public TDemoChartFixture {};

// The texts of the box's labels from top to bottom, the picture left out.
std::vector<std::string> AboutLines(const TAboutQV& box) {
    std::vector<std::pair<int, std::string>> at;
    for (const QLabel* l : box.findChildren<QLabel*>())
        if (!l->text().isEmpty()) at.emplace_back(l->mapTo(&box, QPoint(0, 0)).y(), l->text().toStdString());
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (auto& [y, text] : at) out.push_back(text);
    return out;
}

}  // namespace

TEST_F(AboutBox, HelpMenuShowsTheMakersLinesOnAFixedForm) {
    TQuovaneMainForm main;
    main.show();
    bool seen = false;
    WhenShown<TAboutQV>([&](TAboutQV* box) {
        ASSERT_TRUE(box);
        seen = true;
        EXPECT_EQ(box->windowTitle(), "About Quovane");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const auto lines = AboutLines(*box);
        ASSERT_EQ(lines.size(), 2 + std::size(kMakerLines)) << "name, version and the maker's lines";
        EXPECT_EQ(lines[0], "Quovane");
        for (std::size_t i = 0; i < std::size(kMakerLines); ++i) EXPECT_EQ(lines[2 + i], kMakerLines[i]) << i;
        EXPECT_NE(lines.back().find("\u2122"), std::string::npos) << "the trademark mark";
        // Every line whole inside the box.
        for (const QLabel* l : box->findChildren<QLabel*>()) {
            if (l->text().isEmpty()) continue;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        }
        // Fixed: the box keeps its size whatever it is asked.
        EXPECT_EQ(box->minimumSize(), box->maximumSize());
        const QSize size = box->size();
        box->resize(size + QSize(120, 80));
        QApplication::processEvents();
        EXPECT_EQ(box->size(), size);
        box->resize(size / 2);
        QApplication::processEvents();
        EXPECT_EQ(box->size(), size);
        SaveShot(box, "about-box");
        // A click on the white panel closes it.
        QTest::mouseClick(box->findChild<QFrame*>("Panel1"), Qt::LeftButton, {}, QPoint(4, 4));
    });
    RunMainCommand(main, TCommandId::AboutQV1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the click closed the box";
}
