// The option dialogs of the expansion and trend-filtered studies, driven as
// a user would on the offscreen platform: a value out of range keeps the
// dialog open on that field, Cancel writes nothing, OK writes exactly the
// study's keys; the GP dialog's trend choice shows one group of options.
#include "core/ini_access.h"
#include "core/qv_ini_file.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/ui/expansion_study_forms.h"
#include "studies/ui/opt_form.h"
#include "studies/ui/trend_study_forms.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace setup_forms_test {

// The store and the path name the same file: dialogs write through store_, while Stored reads the
// file by its path. prompt_ lasts for the whole test, so a loop over several dialogs has to clear
// its messages itself.
class SetupStudyForms : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override {
        RegisterExpansionStudyForms();
        RegisterTrendStudyForms();
        path_ = (root_ / "QvDesk.Ini").string();
        store_ = std::make_unique<TQVIniFile>("StudyOptions", path_);
    }
    // The registered forms are global and would last into later tests. The list is written by hand
    // and matches the forms in the table of the first test; a form added there needs its name here
    // too.
    void TearDown() override {
        for (const char* form : {"TfrmEbOptions", "TfrmEpOptions", "TfrmSlingOptions", "TfrmS180sOptions",
                                 "TfrmGPOptions", "TfrmGPStoRSIOptions", "TfrmOsdtcOptions", "TfrmIBNRTC",
                                 "TfrmBoomersOptions", "TfrmHVRTBOOptions"})
            RegisterOptForm(form, nullptr);
    }
    // Reads from the disk and not through store_. The map sorts the keys and is empty when there
    // is no file.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> out;
        for (const auto& [key, value] : TIniFile(path_).ReadSection("StudyOptions")) out[key] = value;
        return out;
    }
    // Null when the dialog has no button of that name, which the callers don't check before they
    // click.
    static QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

    std::string path_;
    std::unique_ptr<TQVIniFile> store_;
    TScriptedPrompt prompt_;
};

}  // namespace setup_forms_test

using SetupStudyForms = setup_forms_test::SetupStudyForms;

// Each dialog is run twice as a modal one: first with one field out of range, where OK is refused
// and Cancel ends it, then with the field put right, where OK has to write the listed keys and no
// other.
TEST_F(SetupStudyForms, RangesCancelAndOkWriteExactlyTheKeys) {
    struct Case {
        const char* form;
        const char* caption;
        int help;
        // The field to make wrong and the text that does it. One field is enough, since the others
        // keep the valid text that Init gave them.
        const char* bad_field;
        const char* bad_text;
        std::vector<std::string> keys;
        std::pair<const char*, const char*> stored;   // one key and the value OK writes for it
    };
    // Captions and keys are compared character for character, so the two blanks in "Expansion
    // Breakout Options" count. The file starts empty and the dialog is otherwise untouched, so the
    // last pair is the text of a default as OK writes it, without a percent sign: "25" for
    // 180sPct.
    const Case kCases[] = {
        {"TfrmEbOptions", "Expansion  Breakout Options", 4140, "inpRange", "2", {"EBLength", "EBRange"},
         {"EBLength", "43"}},
        {"TfrmEpOptions", "Expansion Pivots Options", 4150, "inpLength", "100", {"EPLength", "EPRange"},
         {"EPRange", "10"}},
        {"TfrmSlingOptions", "Slingshot Options", 4130, "inpLength", "1", {"SLINGLength"}, {"SLINGLength", "43"}},
        {"TfrmS180sOptions", "180's", 4090, "inpPct", "51%",
         {"180sShort", "180sLong", "180sPct", "180sLength", "180sFilter"}, {"180sPct", "25"}},
        {"TfrmGPOptions", "GP Options", 4110, "inpRef", "0",
         {"GPTrend", "GPADXLength", "GPRef", "GPDTFLength", "GPMinUpDn", "GPScaler"}, {"GPScaler", "0.2"}},
        {"TfrmGPStoRSIOptions", "Gann Pullback with Stochastic RSI", 4115, "inpUpperPct", "100%",
         {"GPStoRSITrend", "GPStoRSIADXLength", "GPStoRSIRef", "GPStoRSIDTFLength", "GPStoRSIMinUpDn",
          "GPStoRSIScaler", "GPStoRSIRSILength", "GPStoRSIStoLength", "GPStoRSIMA1Length", "GPStoRSIMA2Length",
          "GPStoRSIUpperPct", "GPStoRSILowerPct", "GPStoRSIChoice"},
         {"GPStoRSIUpperPct", "80"}},
        {"TfrmOsdtcOptions", "Outside Day Trend Continuation", 4100, "inpScaler", "0.6",
         {"OSDTCLength", "OSDTCMinUpDn", "OSDTCScaler"}, {"OSDTCScaler", "0.2"}},
        {"TfrmIBNRTC", "IBNR w/ Trend Continuation", 4220, "inpNRLength", "0",
         {"IDTCDTFLength", "IDTCMinUpDn", "IDTCScaler", "IDTCNRLength", "IDTCPrevBar"}, {"IDTCPrevBar", "1"}},
        {"TfrmBoomersOptions", "Zovevid Options", 4120, "inpLength", "1", {"BOOMLength", "BOOMRef", "BOOMUseTrendRule"},
         {"BOOMUseTrendRule", "1"}},
        {"TfrmHVRTBOOptions", "HVR / TBO Options", 4170, "inpLong", "1000",
         {"HVRRBOShort", "HVRTBOLong", "HVRTBOLength", "HVRTBORef", "HVRTBOPct"}, {"HVRTBOPct", "40"}},
    };
    for (const Case& c : kCases) {
        // The dialogs share one file, and the key list below must hold this dialog's keys alone.
        std::filesystem::remove(path_);
        // Messages pile up in the fixture's prompt; uncleared, the second dialog would already
        // count two where one is expected.
        prompt_.messages.clear();
        auto dialog = MakeOptForm(c.form, nullptr);
        ASSERT_TRUE(dialog) << c.form;
        dialog->Init(store_.get());
        EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption) << c.form;
        EXPECT_EQ(dialog->HelpContext(), c.help) << c.form;
        auto* field = dialog->findChild<TOptEntryField*>(c.bad_field);
        ASSERT_TRUE(field) << c.form << " " << c.bad_field;
        // The default as displayed, with its percent sign if it has one, kept to be put back for
        // the second run.
        const QString good = field->text();

        // Out of range: OK keeps the dialog open on the field; Cancel then writes nothing.
        bool stayed_open = false, focused = false;
        // exec blocks until the dialog closes, so the clicks are arranged first and run from
        // inside it. The results go into flags, as the dialog is already hidden when they are
        // checked.
        WhenModalShown([&](QWidget* w) {
            field->setText(c.bad_text);
            Button(w, "cmdOk")->click();
            stayed_open = w->isVisible();
            focused = w->focusWidget() == field;
            // The refused OK left the dialog up; without this click exec would not return.
            Button(w, "cmdCancel")->click();
        });
        EXPECT_EQ(dialog->exec(), QDialog::Rejected) << c.form;
        EXPECT_TRUE(stayed_open) << c.form;
        EXPECT_TRUE(focused) << c.form;
        EXPECT_EQ(prompt_.messages.size(), 1u) << c.form;
        EXPECT_TRUE(Stored().empty()) << c.form;

        // Back in range: OK writes the study's keys and no other.
        WhenModalShown([&](QWidget* w) {
            // It is the same dialog run again, without a new Init, and the wrong text is still in
            // the field after Cancel.
            field->setText(good);
            Button(w, "cmdOk")->click();
        });
        EXPECT_EQ(dialog->exec(), QDialog::Accepted) << c.form;
        const auto stored = Stored();
        std::vector<std::string> keys;
        for (const auto& [key, value] : stored) keys.push_back(key);
        // The table lists keys in an order of its own, for instance 180sShort before 180sLong, so
        // both lists are sorted and the comparison ignores order.
        std::vector<std::string> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, expected) << c.form;
        // The count comes first because `at` throws for a key that is missing; this way a missing
        // key shows up as an empty value next to the form's name.
        EXPECT_EQ(stored.count(c.stored.first) ? stored.at(c.stored.first) : "", c.stored.second) << c.form;
    }
}

// Starts from a stored trend of 1, which opens on the DTF group, then switches to ADX, so that
// both groups are seen shown and hidden in one run.
TEST_F(SetupStudyForms, TrendChoiceShowsOneGroupAndPresetsFillTheLengths) {
    // Has to be stored before Init, which is where the dialog takes its values from.
    store_->WriteString("GPStoRSITrend", "1");
    auto dialog = MakeOptForm("TfrmGPStoRSIOptions", nullptr);
    ASSERT_TRUE(dialog);
    dialog->Init(store_.get());
    // isVisible is true only while the dialog itself is on screen, so the group checks have to run
    // inside the modal callback.
    WhenModalShown([&](QWidget* w) {
        auto* adx = w->findChild<QGroupBox*>("boxADX");
        auto* dtf = w->findChild<QGroupBox*>("boxDTF");
        EXPECT_TRUE(w->findChild<QRadioButton*>("rbDTF")->isChecked()) << "a stored trend other than 0";
        EXPECT_TRUE(dtf->isVisible());
        EXPECT_FALSE(adx->isVisible());
        w->findChild<QRadioButton*>("rbADX")->click();
        EXPECT_TRUE(adx->isVisible());
        EXPECT_FALSE(dtf->isVisible());
        // A value out of range in the hidden group does not hold OK back.
        w->findChild<TOptEntryField*>("inpDTFLength")->setText("1");
        // The preset button is found by its text, in which two blanks separate the numbers. They
        // fill the RSI, stochastic and two average lengths in that order, as the stored 8, 5, 3
        // and 3 show.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == "8  5  3  3") b->click();
        w->findChild<QRadioButton*>("rgStochChoice2")->click();
        Button(w, "cmdOk")->click();
    });
    // Accepted although inpDTFLength still holds "1": with ADX chosen, that field belongs to the
    // hidden group.
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    const auto stored = Stored();
    // Choosing ADX has replaced the stored 1 by 0. `at` throws if a key was not written, which
    // also fails the test.
    EXPECT_EQ(stored.at("GPStoRSITrend"), "0");
    EXPECT_EQ(stored.at("GPStoRSIRSILength"), "8");
    EXPECT_EQ(stored.at("GPStoRSIStoLength"), "5");
    EXPECT_EQ(stored.at("GPStoRSIMA1Length"), "3");
    EXPECT_EQ(stored.at("GPStoRSIMA2Length"), "3");
    EXPECT_EQ(stored.at("GPStoRSIChoice"), "2");
}
