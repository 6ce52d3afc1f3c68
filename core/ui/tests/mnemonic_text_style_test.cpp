// The programs' style draws a text with an underlined letter as wide as the
// text measures, so that a label or a box sized by its measure shows its last
// letter whole, and still underlines the letter.
#include "core/ui/mnemonic_text_style.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MnemonicTextStyle, MarksAreTakenOutAndTheLetterFound) {
    const struct {
        const char* text;
        const char* plain;
        int at;
    } cases[] = {
        {"MA &Type", "MA Type", 3}, {"&Length", "Length", 0}, {"Save && go", "Save & go", -1},
        {"S&ave && &go", "Save & go", 1}, {"end&", "end", -1}, {"none", "none", -1},
    };
    for (const auto& c : cases) {
        int at = -2;
        EXPECT_EQ(MnemonicFreeText(c.text, at), QString(c.plain)) << c.text;
        EXPECT_EQ(at, c.at) << c.text;
    }
}

// Labels of a form and a check box, at the width the layout gives them: the
// ink of each text ends inside it, and the underlined letter is underlined.
TEST(MnemonicTextStyle, AnUnderlinedLetterLeavesTheLastLetterWhole) {
    TestApp();
    ASSERT_TRUE(qobject_cast<TMnemonicTextStyle*>(QApplication::style())) << "the programs' style is not in use";
    const char* const texts[] = {"MA &Type", "&PriceType", "&Price Type", "&Fast MA", "S&ignal MA", "Price&Type"};
    for (const char* text : texts) {
        QWidget form;
        auto* layout = new QFormLayout(&form);
        auto* box = new QComboBox;
        layout->addRow(text, box);
        auto* check = new QCheckBox(text);
        layout->addRow(check);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* label = qobject_cast<QLabel*>(layout->labelForField(box));
        ASSERT_TRUE(label) << text;
        EXPECT_LE(clipped_texts::InkWidth(label, text, Qt::TextShowMnemonic), label->width()) << text;
        std::vector<std::string> cut;
        clipped_texts::CheckLabel(cut, label);
        clipped_texts::CheckButton(cut, check);
        EXPECT_EQ(cut, std::vector<std::string>{}) << text;
        // Under the text's ink, a row of the text's colour as wide as the
        // underlined letter: the underline.
        const QImage image = label->grab().toImage();
        int at = -1;
        const QString plain = MnemonicFreeText(text, at);
        const int left = label->fontMetrics().horizontalAdvance(plain.left(at));
        const int width = label->fontMetrics().horizontalAdvance(plain.at(at));
        bool underlined = false;
        for (int y = image.height() / 2; y < image.height() && !underlined; ++y) {
            int dark = 0;
            for (int x = left; x < left + width && x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
            underlined = dark >= width - 1;
        }
        EXPECT_TRUE(underlined) << text;
    }
}

}  // namespace
