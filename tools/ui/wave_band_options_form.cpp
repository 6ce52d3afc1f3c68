/*
 * Turns a fixed table of seven rows into a grid of check boxes and carries their states to and
 * from a chart pane's band flags. The constructor makes a box only where the table grants one;
 * other slots of boxes_ stay null and both copy loops skip them. Execute remembers the bands and
 * loads the boxes before the modal loop starts, and done, which OK and Cancel both reach, writes
 * them back on acceptance only. Loading and storing share one mapping from column to range index,
 * so a flag returns to the place it came from.
 */
#include "tools/ui/wave_band_options_form.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_wave_bands.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 5115;

// Each row: its caption, which ranges it shows and whether the user may change them.
struct TBandRow {
    const char* caption;
    // In the order of the columns Minimum, Typical, Maximum.
    bool ranges[3];
    bool enabled;
};
// The row number is the band kind handed to the bands and to Box, so reordering rows would attach
// captions to other bands' flags.
constexpr TBandRow kRows[7] = {
    {"W2 or B", {true, false, false}, false}, {"W3", {true, true, true}, true},
    {"W4", {true, false, false}, false},      {"W5", {true, true, true}, true},
    {"WC", {true, true, true}, true},         {"WG", {false, true, false}, false},
    {"Butterfly", {false, true, false}, false},
};

// The typical range of the one-range patterns is the band's first range.
int RangeIndex(int kind, int column) { return kind >= 5 ? 0 : column; }

}  // namespace

TWaveBandOptionsForm::TWaveBandOptionsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WaveBandOptionsForm");
    setWindowTitle("Wave Band Options");
    auto* grid = new QGridLayout;
    const char* columns[3] = {"Minimum", "Typical", "Maximum"};
    for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(columns[c], this), 0, c + 1, Qt::AlignCenter);
    for (int k = 0; k < 7; ++k) {
        grid->addWidget(new QLabel(kRows[k].caption, this), k + 1, 0);
        for (int c = 0; c < 3; ++c) {
            if (!kRows[k].ranges[c]) continue;
            auto* box = new QCheckBox(this);
            // The name carries the column, not the stored range: Band5Range1 is the WG box under
            // Typical, yet its flag is range 0 of kind 5.
            box->setObjectName(QString("Band%1Range%2").arg(k).arg(c));
            // A disabled box still shows its flag, and OK writes back the state it was loaded
            // with.
            box->setEnabled(kRows[k].enabled);
            grid->addWidget(box, k + 1, c + 1, Qt::AlignCenter);
            boxes_[k][c] = box;
        }
    }
    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QCheckBox* TWaveBandOptionsForm::Box(int kind, int range) const {
    return kind >= 0 && kind < 7 && range >= 0 && range < 3 ? boxes_[kind][range] : nullptr;
}

// With no bands the boxes keep their states, and the null bands_ also keeps done from writing
// anything.
int TWaveBandOptionsForm::Execute(TChartBoxWaveBands* bands) {
    bands_ = bands;
    if (bands_)
        for (int k = 0; k < 7; ++k)
            for (int c = 0; c < 3; ++c)
                if (boxes_[k][c]) boxes_[k][c]->setChecked(bands_->IsRangeSelected(k, RangeIndex(k, c)));
    return exec();
}

// Stores before the base call ends the modal loop, so the bands are already up to date when
// Execute returns.
void TWaveBandOptionsForm::done(int result) {
    if (result == QDialog::Accepted && bands_)
        for (int k = 0; k < 7; ++k)
            for (int c = 0; c < 3; ++c)
                if (boxes_[k][c]) bands_->SetRangeSelected(k, RangeIndex(k, c), boxes_[k][c]->isChecked());
    QDialog::done(result);
}

void InstallWaveBandOptions() {
    for (const char* name : {"W2BandButton", "W3BandButton", "W4BandButton", "W5BandButton", "WCBandButton",
                             "GartleyBandButton", "ButterflyBandButton"}) {
        InstallRightButtonEntry(name, [](IShellHost& host) {
            TQvChartBox* box = host.ActiveChartBox();
            TWaveBandOptionsForm form(DialogOwner());
            // The form opens even without an active pane; the test of box after it then skips the
            // repaint.
            if (form.Execute(box ? box->WaveBands() : nullptr) != QDialog::Accepted || !box) return;
            box->Invalidate();
        });
    }
}
