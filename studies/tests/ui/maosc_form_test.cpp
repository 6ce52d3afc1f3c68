// The moving-average oscillator's panel on a pane of 40 daily bars, driven
// as a user would on the offscreen platform.
#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/ui/maosc_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace maosc_form_test {

// The window is the Qt parent of the chart box and the study box and deletes them with itself, so
// the raw pointers below are never deleted here.
class MaOscPanel : public ::testing::Test, public TTestBase {
protected:
    MaOscPanel() {
        chart_box_ = new TQvChartBox(&window_);
        study_ = new TQvTimeStudyBox(&window_);
        study_->SetChartBox(chart_box_);
        chart_box_->SetChart(TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 40)));
    }
    // The panel has both a Qt parent and a unique_ptr. That works because a test's local panel
    // dies before window_, and a dying child takes itself off its parent's list.
    std::unique_ptr<TfrmTImaosc> Open() {
        auto panel = std::make_unique<TfrmTImaosc>(&window_);
        panel->AttachToWindow(nullptr, study_);
        return panel;
    }
    // Null when the study has no analysis or one of another kind. The pointer reaches into the
    // live analysis, so the tests fetch it anew after a change instead of keeping it across a
    // rebuild.
    const TMAOSCSettings* Shown() const {
        auto* adapter = dynamic_cast<TTimeStudyAnalysisAdapter*>(study_->Analysis());
        auto* osc = adapter ? dynamic_cast<const TTiMAOSCAnalysis*>(adapter->Analysis()) : nullptr;
        return osc ? &osc->GetSettings() : nullptr;
    }
    template <class T>
    T* Find(QWidget& w, const char* name) {
        auto* c = w.findChild<T*>(name);
        // EXPECT rather than ASSERT, since a gtest ASSERT can't return from a function with a
        // result. A missing widget is logged by name and null goes back to the caller.
        EXPECT_TRUE(c) << name;
        return c;
    }

    QWidget window_;
    TQvChartBox* chart_box_;
    TQvTimeStudyBox* study_;
    TScriptedPrompt prompt_;
};

TEST_F(MaOscPanel, LengthsBeyondTheBarsAreRefused) {
    auto panel = Open();
    EXPECT_EQ(panel->BarCount(), 40);
    // 5 + 29 + 5 fits in 39 bars: the oscillator is rebuilt.
    Find<QSpinBox>(*panel, "SlowEdit")->setValue(29);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->slow, 29);
    EXPECT_TRUE(prompt_.messages.empty());
    // 5 + 34 + 5 = 44 does not: the message, and the oscillator stays as it was.
    Find<QSpinBox>(*panel, "SlowEdit")->setValue(34);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Settings exceeds number of bars.");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->slow, 29);
    // OK refuses them too and stays open; with fitting lengths it writes the section.
    panel->show();
    // SlowEdit still holds the refused 34 although the oscillator kept 29, so this OK meets the
    // same sum of 44.
    Find<QPushButton>(*panel, "OKButton")->click();
    EXPECT_TRUE(panel->isVisible());
    // 3 + 34 + 2 = 39 fits.
    Find<QSpinBox>(*panel, "FastEdit")->setValue(3);
    // With the fast length at 3 the sum is still 3 + 34 + 5 = 42; the signal length of 2 is what
    // brings it down to 39.
    Find<QSpinBox>(*panel, "SignalEdit")->setValue(2);
    Find<QRadioButton>(*panel, "MALinesRadio")->click();
    Find<QPushButton>(*panel, "OKButton")->click();
    EXPECT_FALSE(panel->isVisible());
    const TQvDeskIni ini;
    // The fallback passed to these reads differs from the value expected, so a key that was not
    // written fails the check instead of passing by its default.
    EXPECT_EQ(ini.ReadInteger("MAOSC", "Fast", 0), 3);
    EXPECT_EQ(ini.ReadInteger("MAOSC", "Slow", 0), 34);
    EXPECT_EQ(ini.ReadInteger("MAOSC", "MovAvType", 0), 1);
    EXPECT_TRUE(ini.ReadBool("MAOSC", "DrawMAlines", false));
    EXPECT_FALSE(ini.ReadBool("MAOSC", "DrawSignal", true));
}

TEST_F(MaOscPanel, MaLinesDisableTheSignal) {
    auto panel = Open();
    auto* signal = Find<QSpinBox>(*panel, "SignalEdit");
    auto* draw_signal = Find<QCheckBox>(*panel, "SignalCheckBox");
    EXPECT_TRUE(signal->isEnabled());
    Find<QRadioButton>(*panel, "MALinesRadio")->click();
    EXPECT_FALSE(signal->isEnabled());
    EXPECT_FALSE(draw_signal->isEnabled());
    Find<QRadioButton>(*panel, "HistogramRadio")->click();
    EXPECT_TRUE(signal->isEnabled());
    EXPECT_TRUE(draw_signal->isEnabled());
}

TEST_F(MaOscPanel, WithoutAnOscillatorTheSectionHeldToTheBars) {
    const TQvDeskIni ini;
    // Written before Open, so that the panel finds them when it reads the section.
    ini.WriteInteger("MAOSC", "Fast", 2);
    ini.WriteInteger("MAOSC", "Slow", 900);
    auto fresh = Open();
    EXPECT_EQ(fresh->ReadSettings().fast, 2);
    // 900 is cut to the 40 bars by itself, and 2 stays. The sum is not what is held here: 2 + 40
    // is over the 39 that the first test allows.
    EXPECT_EQ(fresh->ReadSettings().slow, 40);
    EXPECT_EQ(study_->Analysis(), nullptr) << "nothing is built before the panel shows";
}

}  // namespace maosc_form_test
