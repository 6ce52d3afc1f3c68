// status_panel.cpp — the status panels and what they show when.
#include "shell/ui/status_panel.h"

#include "shell/base/chart_pane_view.h"
#include "shell/base/line_tool_prompts.h"
#include "shell/base/swings_status.h"
#include "shell/status_texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include <iterator>

namespace {

// Builds one row of labels and fills them from what the IStatusSource reports. The constructor
// makes the labels from kLabels and keeps pointers to them; ShowBarInfo writes the bar's texts and
// then decides what primary_ and reference_ carry. Those two are written in layers and the last
// write wins: line-tool prompts, or swing names with the study name over them, and the cross-hair
// price at the end. Changing that order changes what the user sees.
constexpr int kStatusMouseLineTool = 2;   // the pane's mouse mode while a line tool takes the clicks

struct TStatusLabel {
    const char* caption;
    const char* hint;
    int width;      // 0: takes the room left
};

// Captions and hints, in the order of kLabelNames.
const TStatusLabel kLabels[] = {
    {"T", "", 14},     {"1234 Bars", "", 60}, {"D", "", 150},   {"O", "", 80},
    {"H", "", 80},     {"L", "", 80},         {"C", "", 80},    {"", "Change", 70},
    {"R", "Range", 80}, {"#", "Bar Number", 50}, {"", "Primary Swings", 0}, {"", "Reference Swings", 0},
};
// The constructor reads both tables with one index, so a row added to only one of them must stop
// the build. Only the lengths are compared; keeping the order in step is up to the editor.
static_assert(std::size(kLabels) == std::size(TStatusPanel::kLabelNames));

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Each label is a child of this widget, so Qt deletes it and the pointer members own nothing.
TStatusPanel::TStatusPanel(IStatusSource& source, QWidget* parent) : QWidget(parent), source_(source) {
    setObjectName("panStatus");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);
    QLabel* labels[std::size(kLabelNames)] = {};
    for (std::size_t i = 0; i < std::size(kLabelNames); ++i) {
        auto* l = new QLabel(kLabels[i].caption, this);
        l->setObjectName(kLabelNames[i]);
        l->setToolTip(kLabels[i].hint);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The width is a minimum, so a longer text can still widen its label.
        if (kLabels[i].width > 0) l->setMinimumWidth(kLabels[i].width);
        // Stretch 1 goes to the two swing panels alone, which therefore share the spare width
        // equally.
        row->addWidget(l, kLabels[i].width > 0 ? 0 : 1);
        labels[i] = l;
    }
    labels[0]->hide();   // shown in training mode by the command states
    labels[1]->hide();   // holds the visible-bar text for the bar-number hint
    // The members are bound by position in kLabelNames; moving an entry there means changing its
    // index here.
    visible_bars_ = labels[1];
    date_ = labels[2];
    open_ = labels[3];
    high_ = labels[4];
    low_ = labels[5];
    close_ = labels[6];
    change_ = labels[7];
    range_ = labels[8];
    bar_number_ = labels[9];
    primary_ = labels[10];
    reference_ = labels[11];
}

// Gives nullptr when no label has that object name.
QLabel* TStatusPanel::Label(const char* name) const { return findChild<QLabel*>(name); }

QColor TStatusPanel::TextColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// The colour stays on the label until the next SetText; a plain setText keeps whatever colour was
// there.
void TStatusPanel::SetText(QLabel* label, const std::string& text, const QColor& color) {
    label->setText(Q(text));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// With no active pane every label keeps its last text; with a pane but no chart only the
// visible-bar text is renewed.
void TStatusPanel::ShowBarInfo(int bar) {
    IChartPaneView* pane = source_.ActivePane();
    if (!pane) return;
    const std::string visible = pane->PaneVisibleBarsText();
    visible_bars_->setText(Q(visible));
    const TChart* chart = pane->PaneChart();
    if (!chart) return;

    const TBarInfoTexts t = BarInfoTexts(*chart, bar, visible);
    date_->setText(Q(t.date));
    open_->setText(Q(t.open));
    high_->setText(Q(t.high));
    low_->setText(Q(t.low));
    close_->setText(Q(t.close));
    change_->setText(Q(t.change));
    range_->setText(Q(t.range));
    bar_number_->setText(Q(t.bar_number));
    bar_number_->setToolTip(Q(t.bar_number_hint));

    const ILineToolPrompts* tool = source_.CurrentLineTool();
    if (pane->PaneMouseMode() == kStatusMouseLineTool && tool) {
        QLabel* panels[2] = {primary_, reference_};
        // Prompts count from 1 and panels from 0, so prompt 1 goes to primary_ and prompt 2 to
        // reference_.
        for (int which = 1; which <= 2; ++which) {
            const std::string prompt = tool->Prompt(which);
            // An empty prompt leaves that panel's text, colour and tooltip as they were.
            if (prompt.empty()) continue;
            SetText(panels[which - 1], prompt, kPromptColor);
            panels[which - 1]->setToolTip(QString());
        }
    } else {
        ShowSwingPanels();
    }

    // Comes last because the price has to replace the prompt or swing name just written to
    // primary_.
    if (source_.CrossHairOn()) {
        SetText(primary_, source_.CrossHairPriceText(), kPromptColor);
        source_.MarkActiveChartBar(bar);
    }
}

void TStatusPanel::UpdateSwingFilePanels() {
    IChartPaneView* pane = source_.ActivePane();
    // No pane and no swings both end in nullptr, which makes the flags false and blanks both
    // panels.
    const ISwingsStatus* swings = pane ? pane->PaneSwings() : nullptr;
    const bool primary = swings && swings->HasPrimarySwings();
    const bool reference = swings && swings->HasReferenceSwings();

    const std::string primary_name = primary ? swings->GetPrimaryName() : std::string();
    const bool primary_unsaved = primary && swings->IsPrimaryModified() && !primary_name.empty();
    SetText(primary_, primary_name, primary_unsaved ? kUnsavedColor : QColor(Qt::black));
    primary_->setToolTip("Primary Swings");
    if (primary && pane && pane->PaneMarkerShown()) {
        double a = 0, r = 0;
        swings->GetSwingRatiosAtBar(pane->PaneMarkerBar(), a, r);
        // Uses setText and not SetText, so the ratios keep the red of unsaved swings.
        primary_->setText(Q(SwingRatioText(r, a)));
        primary_->setToolTip("Ratios at marker position");
    }

    const std::string reference_name = reference ? swings->GetReferenceName() : std::string();
    const bool reference_unsaved = reference && swings->IsReferenceModified();
    SetText(reference_, reference_name, reference_unsaved ? kUnsavedColor : QColor(Qt::black));
    reference_->setToolTip("Reference Swings");
}

// The study name must follow, since UpdateSwingFilePanels rewrites reference_ and would wipe it.
void TStatusPanel::ShowSwingPanels() {
    UpdateSwingFilePanels();
    ShowStudyName();
}

void TStatusPanel::ShowStudyName() {
    IChartPaneView* pane = source_.ActivePane();
    if (!pane) return;
    const std::string name = pane->PaneStudyName();
    // An empty study name leaves the reference swings' name standing.
    if (!name.empty()) SetText(reference_, name, kStudyColor);
}
