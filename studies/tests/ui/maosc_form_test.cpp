// The moving-average oscillator's panel on a pane of 40 daily bars, driven
// as a user would on the offscreen platform, over a recording oscillator.
#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/ui/maosc_form.h"

#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <vector>

namespace {

// An oscillator that answers the settings it was made with.
class FakeOscillator : public TTimeStudyAnalysis, public IMaOscAnalysis {
public:
    explicit FakeOscillator(const TMaOscSettings& s) : settings_(s) {}
    std::string Tag() const override { return "maosc"; }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child("maosc"); }
    TMaOscSettings MaOscSettings() const override { return settings_; }

private:
    TMaOscSettings settings_;
};

class MaOscPanel : public ::testing::Test, public TTestBase {
protected:
    MaOscPanel() {
        chart_box_ = new TQvChartBox(&window_);
        study_ = new TQvTimeStudyBox(&window_);
        study_->SetChartBox(chart_box_);
        chart_box_->SetChart(TChart::CreateFromBars('D', 2, fixtures::Weekdays(fixtures::Day(2024, 1, 1), 40)));
        MaOscAnalysisMaker().Fill([this](TChartView&, TQvTimeStudyBox&, const TMaOscSettings& s) {
            made_.push_back(s);
            return std::make_unique<FakeOscillator>(s);
        });
    }
    ~MaOscPanel() override { MaOscAnalysisMaker().Clear(); }
    const TMaOscSettings* Shown() const {
        auto* osc = dynamic_cast<const IMaOscAnalysis*>(study_->Analysis());
        static TMaOscSettings copy;
        if (!osc) return nullptr;
        copy = osc->MaOscSettings();
        return &copy;
    }
    template <class T>
    T* Find(QWidget& w, const char* name) {
        auto* c = w.findChild<T*>(name);
        EXPECT_TRUE(c) << name;
        return c;
    }

    QWidget window_;
    TQvChartBox* chart_box_;
    TQvTimeStudyBox* study_;
    std::vector<TMaOscSettings> made_;
    TScriptedPrompt prompt_;
};

TEST_F(MaOscPanel, LengthsBeyondTheBarsAreRefused) {
    auto panel = MakeMaOscPanel(nullptr, *study_, &window_);
    EXPECT_EQ(panel->BarCount(), 40);
    EXPECT_EQ(panel->Settings(), TMaOscSettings{});
    // 5 + 29 + 5 fits in 39 bars: the oscillator is rebuilt.
    Find<QSpinBox>(*panel, "SlowEdit")->setValue(29);
    ASSERT_EQ(made_.size(), 1u);
    EXPECT_EQ(made_[0].slow, 29);
    EXPECT_TRUE(prompt_.messages.empty());
    // 5 + 34 + 5 = 44 does not: the message, and the oscillator stays as it was.
    Find<QSpinBox>(*panel, "SlowEdit")->setValue(34);
    EXPECT_EQ(made_.size(), 1u);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Settings exceeds number of bars.");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(Shown()->slow, 29);
    // OK refuses them too and stays open; with fitting lengths it writes the section.
    panel->show();
    Find<QPushButton>(*panel, "OKButton")->click();
    EXPECT_TRUE(panel->isVisible());
    // 3 + 34 + 2 = 39 fits.
    Find<QSpinBox>(*panel, "FastEdit")->setValue(3);
    Find<QSpinBox>(*panel, "SignalEdit")->setValue(2);
    Find<QRadioButton>(*panel, "MALinesRadio")->click();
    Find<QPushButton>(*panel, "OKButton")->click();
    EXPECT_FALSE(panel->isVisible());
    const TQvDeskIni ini;
    EXPECT_EQ(ini.ReadInteger("MAOSC", "Fast", 0), 3);
    EXPECT_EQ(ini.ReadInteger("MAOSC", "Slow", 0), 34);
    EXPECT_EQ(ini.ReadInteger("MAOSC", "MovAvType", 0), 1);
    EXPECT_TRUE(ini.ReadBool("MAOSC", "DrawMAlines", false));
    EXPECT_FALSE(ini.ReadBool("MAOSC", "DrawSignal", true));
}

TEST_F(MaOscPanel, MaLinesDisableTheSignal) {
    auto panel = MakeMaOscPanel(nullptr, *study_, &window_);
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

TEST_F(MaOscPanel, APaneShowingAnOscillatorOpensWithItsSettings) {
    const TQvDeskIni ini;
    ini.WriteInteger("MAOSC", "Fast", 2);
    ini.WriteInteger("MAOSC", "Slow", 900);
    const TMaOscSettings shown{8, 20, 3, 2, 0, true, false};
    study_->SetAnalysis(std::make_unique<FakeOscillator>(shown));
    auto panel = MakeMaOscPanel(nullptr, *study_, &window_);
    EXPECT_EQ(panel->Settings(), shown);
    ASSERT_TRUE(Shown());

    // Without an oscillator the section's values, lengths held to the bars.
    study_->SetAnalysis(nullptr);
    auto fresh = MakeMaOscPanel(nullptr, *study_, &window_);
    EXPECT_EQ(fresh->Settings().fast, 2);
    EXPECT_EQ(fresh->Settings().slow, 40);
    EXPECT_TRUE(made_.empty());
}

}  // namespace
