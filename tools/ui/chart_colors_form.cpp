/*
 * Lets the user choose the chart's colours and stores them in the main settings file on OK. One
 * table drives it all: entry i of ChartColorKeys belongs to combos_[i], and the constructor,
 * SetDefaults and done each walk the two side by side. Colours are read when the dialog is
 * constructed, and nothing is written before it is accepted, so the Defaults button only changes
 * what the combos show.
 */
#include "tools/ui/chart_colors_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "platform/private_profile.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "shell/base/pending_forms.h"
#include "core/ui/color_combo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 10093;
// Red is in the lowest byte, then green, then blue: kRed is 255, kBlue is 255 * 65536 = 16711680,
// and kOlive is 128 + 128 * 256 = 32896.
constexpr int32_t kWhite = 16777215, kBlack = 0, kOlive = 32896, kBlue = 16711680, kGreen = 32768, kRed = 255,
                  kGrey = 8421504, kSilver = 12632256, kAqua = 16776960, kYellow = 65535, kFuchsia = 16711935;

}  // namespace

const std::vector<TChartColorKey>& ChartColorKeys() {
    // Built on the first call and kept, so the returned reference stays valid. The order matters,
    // as the form's groups name entries by position. The two colours of an entry serve different
    // cases, one for a key absent from the settings file and one for the Defaults button; they
    // differ for W2_1, Gartley_1 and Butterfly_1.
    static const std::vector<TChartColorKey> keys = {
        {"BackgroundCombobox", "Colors", "ChartBackground", kWhite, kWhite},
        {"BarsCombobox", "Colors", "Foreground", kBlack, kBlack},
        {"Period1ColorCombo", "Colors", "period1", kOlive, kOlive},
        {"Period2ColorCombo", "Colors", "period2", kBlue, kBlue},
        {"SwingUpColorCombo", "Colors", "SwingUp", kGreen, kGreen},
        {"SwingDownColorCombo", "Colors", "SwingDown", kRed, kRed},
        {"ReferenceColorCombo", "Colors", "ReferenceSwing", kGrey, kGrey},
        {"ColorBarIncreasingCombo", "Colors", "ColorBarIncreasing", kOlive, kOlive},
        {"ColorBarDecreasingCombo", "Colors", "ColorBarDecreasing", kBlue, kBlue},
        {"ColorBarBackgroundCombo", "Colors", "ColorBarBackground", kSilver, kSilver},
        {"CandleUpCombo", "Colors", "CandleUp", kSilver, kSilver},
        {"CandleDownCombo", "Colors", "CandleDown", kBlack, kBlack},
        {"W2_1_ColorCombo", "WaveBand", "w2color1", kAqua, kYellow},
        {"W3_1_ColorCombo", "WaveBand", "w3color1", kYellow, kYellow},
        {"W3_2_ColorCombo", "WaveBand", "w3color2", kAqua, kAqua},
        {"W3_3_ColorCombo", "WaveBand", "w3color3", kFuchsia, kFuchsia},
        {"W4_1_ColorCombo", "WaveBand", "w4color1", kAqua, kAqua},
        {"W5_1_ColorCombo", "WaveBand", "w5color1", kYellow, kYellow},
        {"W5_2_ColorCombo", "WaveBand", "w5color2", kAqua, kAqua},
        {"W5_3_ColorCombo", "WaveBand", "w5color3", kFuchsia, kFuchsia},
        {"WC_1_ColorCombo", "WaveBand", "wCcolor1", kYellow, kYellow},
        {"WC_2_ColorCombo", "WaveBand", "wCcolor2", kAqua, kAqua},
        {"WC_3_ColorCombo", "WaveBand", "wCcolor3", kFuchsia, kFuchsia},
        {"Gartley_1_ColorCombo", "WaveBand", "Gartleycolor1", kAqua, kYellow},
        {"Butterfly_1_ColorCombo", "WaveBand", "Butterflycolor1", kAqua, kYellow},
    };
    return keys;
}

TChartColorsForm::TChartColorsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ChartColorsForm");
    setWindowTitle("Chart Colors");
    const std::vector<TChartColorKey>& keys = ChartColorKeys();
    // The combos are made in table order before any layout exists, so that the groups below can
    // pick them by index.
    for (const TChartColorKey& k : keys) {
        auto* combo = new TColorCombo(this);
        combo->setObjectName(k.control);
        // Wide enough that the chosen colour shows as a swatch, not a sliver.
        combo->setMinimumWidth(56);
        combo->SetSelectedColor(ReadMainIniInteger(k.section, k.key, k.missing_default));
        combos_.push_back(combo);
    }
    // Groups as the user knows them; each row a caption and its combos.
    struct TRow {
        const char* caption;
        std::vector<int> combos;
    };
    // Builds one titled box with the caption in column 0 and the row's combos from column 1 on.
    // Each row needs at least one combo, because the label's buddy is taken with front(), which is
    // undefined on an empty list.
    auto group = [this](const char* title, const std::vector<TRow>& rows) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            auto* label = new QLabel(rows[r].caption, box);
            grid->addWidget(label, r, 0);
            int c = 1;
            for (int i : rows[r].combos) grid->addWidget(combos_[i], r, c++);
            label->setBuddy(combos_[rows[r].combos.front()]);
        }
        return box;
    };
    // The numbers are positions in ChartColorKeys, counted from 0. An entry inserted in the middle
    // of that table shifts all later ones, and these lists must follow: row "3" of the wave bands
    // uses 13, 14 and 15, which are W3_1, W3_2 and W3_3.
    QGroupBox* bars = group("Bars", {{"Background", {0}}, {"Bars", {1}}, {"Period 1", {2}}, {"Period 2", {3}}});
    QGroupBox* swings = group("Swings", {{"Swing up", {4}}, {"swing down", {5}}, {"reference", {6}}});
    QGroupBox* color_bar = group("Color bar", {{"Increasing", {7}}, {"Decreasing", {8}}, {"Background", {9}}});
    QGroupBox* candles = group("Candle Sticks", {{"Up", {10}}, {"Down", {11}}});
    QGroupBox* bands = group("Wave Bands", {{"2 or B", {12}},
                                            {"3", {13, 14, 15}},
                                            {"4", {16}},
                                            {"5", {17, 18, 19}},
                                            {"C", {20, 21, 22}},
                                            {"Gartley", {23}},
                                            {"Butterfly", {24}}});

    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* defaults = MakeDialogButton(this, "Defaults", "DefaultsButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    // Accept and reject both end in done(), which is where the result decides whether anything is
    // saved.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &TChartColorsForm::SetDefaults);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });

    auto* left = new QVBoxLayout;
    left->addWidget(bars);
    left->addWidget(swings);
    auto* middle = new QVBoxLayout;
    middle->addWidget(color_bar);
    middle->addWidget(candles);
    middle->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(bands);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// findChild searches all levels, which is needed because the grid layouts make the combos children
// of their group boxes. An unknown name gives null.
TColorCombo* TChartColorsForm::Combo(const char* control) const { return findChild<TColorCombo*>(control); }

void TChartColorsForm::SetDefaults() {
    const std::vector<TChartColorKey>& keys = ChartColorKeys();
    for (size_t i = 0; i < keys.size(); ++i) combos_[i]->SetSelectedColor(keys[i].reset_default);
}

// Saving happens here and not in a slot of the OK button, so the dialog can refuse to close when a
// write fails. Any result other than Accepted goes straight to the base class and writes nothing.
void TChartColorsForm::done(int result) {
    if (result == QDialog::Accepted) {
        const std::vector<TChartColorKey>& keys = ChartColorKeys();
        // Declared ahead of the loop so that it exists while the writes run; its file and reason
        // go into the message below.
        const platform::TProfileWriteFailures failures;
        bool written = true;
        // The &= does not short-circuit, so the remaining keys are still tried after one has
        // failed, and a single failure is enough to make written false.
        for (size_t i = 0; i < keys.size(); ++i)
            written &= WriteMainIniInteger(keys[i].section, keys[i].key, combos_[i]->SelectedColor());
        if (!written) {
            // The dialog stays with what the user chose, to try again or cancel.
            const std::string file = failures.Any() ? failures.File() : GetMainIniPath();
            // A write can report false without a recorded failure; the message then names the main
            // settings file and gives a general reason.
            const std::string why = failures.Any() ? failures.Reason() : "the settings file refused them";
            ShowMessageBox("The chart colours could not be written to \"" + file + "\": " + why + ".");
            return;
        }
    }
    QDialog::done(result);
}

void InstallChartColorsForm() {
    // The form is constructed inside the maker, so the colours are read from the settings when a
    // form is asked for and not at installation.
    PendingForms().ChartColors.Fill([](QWidget* owner) { return std::make_unique<TChartColorsForm>(owner); });
}
