// text_label_forms.cpp — see text_label_forms.h.
#include "tools/ui/text_label_forms.h"


#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "core/tool_options.h"
#include "core/ui/control_helpers.h"
#include "core/ui/font_dialog.h"
#include "core/ui/help.h"
#include "core/ui/tool_window_places.h"
#include "core/ui/ini_controls.h"
#include "shell/base/main_tool_host.h"
#include "tools/ui/line_tool_slot.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Builds two windows that prepare text tools and pass their result to the shared line-tool slot.
// The bar-label dialog shows options through a table of member pointers and saves them on OK or
// Auto; its runner then starts the bar-label tool, labels the swings itself or cancels the current
// tool. The add-text window lends itself to its tool as the memo, so the tool asks the live
// widgets for text and font. Its completion callback moves from window to tool on Continue, and
// whoever holds it empties its own copy when answering.
constexpr int kBarLabelHelp = 10002;
constexpr int kAddTextHelp = 10003;
constexpr int kAddTextMinSize = 8;
constexpr int kAddTextMaxSize = 14;

// The nine options in the order of their boxes.
struct TBarLabelBox {
    const char* caption;
    const char* name;
    // A pointer to member lets one table row serve both directions: the constructor reads the
    // option through it and SaveOptions writes it back.
    bool TBarLabelOptions::*field;
};
// Row i belongs to boxes_[i], and the loops run to boxes_.size(), which is 9. Adding or removing a
// row means changing the array size in the header too.
constexpr TBarLabelBox kBarLabelBoxes[] = {
    {" Date", "DateCheckBox", &TBarLabelOptions::Date},
    {" Price", "PriceCheckBox", &TBarLabelOptions::Price},
    {" Price Change", "PriceChangeCheckBox", &TBarLabelOptions::PriceChange},
    {" Price Percent Change", "PercentChangeCheckBox", &TBarLabelOptions::PercentChange},
    {" ROC (Bars)", "ROCCheckBox", &TBarLabelOptions::ROC},
    {" Number of TDs (#Bars)", "DeltaTDCheckBox", &TBarLabelOptions::DeltaTD},
    {" Number of CDs", "DeltaCDCheckBox", &TBarLabelOptions::DeltaCD},
    {" Use closing prices", "ShowCloseCheckBox", &TBarLabelOptions::ShowClose},
    {"Ret and APP Ratios", "SwingRatiosCheckBox", &TBarLabelOptions::SwingRatios},
};
// Index from 0 into the table above: Date is 0, DeltaTD is 5, DeltaCD is 6. It must follow any
// reordering of the rows.
constexpr int kDeltaCDBox = 6;

// The add-text tool that tells the window how it ended.
class TAddTextToolWithDone : public TAddTextTool {
public:
    TAddTextToolWithDone(TChartView& view, ILineToolServices& services, const IAddTextMemo& memo,
                         std::function<void(bool)> done)
        : TAddTextTool(view, services, memo), done_(std::move(done)) {}
    // A tool destroyed before its first click answers false. After Click1 the callback is empty,
    // so nothing more is said here.
    ~TAddTextToolWithDone() override {
        if (done_) done_(false);
    }
    int Click1(const TChartPoint& point) override {
        const int state = TAddTextTool::Click1(point);
        // The base class has handled the click by now. The callback is moved out before the call,
        // so a tool destroyed from inside it does not answer again with false.
        if (auto done = std::exchange(done_, nullptr)) done(true);
        return state;
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace

// ---- bar labels ----

TfrmBarLabel::TfrmBarLabel(TQvChartBox* box, QWidget* parent) : QDialog(parent) {
    setObjectName("frmBarLabel");
    setWindowTitle("Bar Date-Price Label Options");
    const TBarLabelOptions options;
    auto* layout = new QVBoxLayout(this);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(kBarLabelBoxes[i].caption, this);
        boxes_[i]->setObjectName(kBarLabelBoxes[i].name);
        boxes_[i]->setChecked(options.*kBarLabelBoxes[i].field);
        layout->addWidget(boxes_[i]);
    }
    // Calendar days between bars mean something on daily charts only.
    if (!box || box->GetIntervalCode() != 'D') {
        // Unchecked as well as disabled, because SaveOptions reads isChecked() whether or not a
        // box is enabled.
        boxes_[kDeltaCDBox]->setChecked(false);
        boxes_[kDeltaCDBox]->setEnabled(false);
    }
    const bool swings = box && box->HasPrimarySwings();
    lows_ = new QCheckBox(" Label swing pivot lows", this);
    lows_->setObjectName("LabelLowsCheckBox");
    highs_ = new QCheckBox(" Label swing pivot highs", this);
    highs_->setObjectName("LabelHighsCheckBox");
    auto_button_ = MakeDialogButton(this, "Auto", "AutoButton");
    // The casts give the list one element type; QCheckBox* and QPushButton* together would not
    // deduce to one.
    for (QWidget* w : {static_cast<QWidget*>(lows_), static_cast<QWidget*>(highs_),
                       static_cast<QWidget*>(auto_button_)}) {
        w->setEnabled(swings);
        layout->addWidget(w);
    }
    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] {
        SaveOptions();
        accept();
    });
    // Auto accepts the dialog just as OK does, and auto_ tells them apart. The pivot boxes are
    // copied only here, so after OK LabelLows() and LabelHighs() stay false even when ticked.
    connect(auto_button_, &QPushButton::clicked, this, [this] {
        SaveOptions();
        auto_ = true;
        lows_state_ = lows_->isChecked();
        highs_state_ = highs_->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kBarLabelHelp); });
    FitWidthToTitle(this);
}

void TfrmBarLabel::SaveOptions() {
    TBarLabelOptions options;
    for (size_t i = 0; i < boxes_.size(); ++i) options.*kBarLabelBoxes[i].field = boxes_[i]->isChecked();
    options.Save();
}

void RunBarLabelOptions(TQvChartBox* box, QWidget* owner) {
    TLineToolSlot& slot = LineToolSlot();
    TfrmBarLabel form(box, owner);
    const bool ok = form.exec() == QDialog::Accepted;
    if (ok && !form.ClosedByAuto()) {
        slot.StartTool(TLineToolKind::kBarLabels, box);
        return;
    }
    // Cancel and Auto both arrive here and leave no tool running, since on Auto the box places the
    // labels itself. Auto with both pivot boxes clear therefore only saves the options.
    slot.CancelCurrentTool();
    if (ok && box && (form.LabelLows() || form.LabelHighs()) && box->HasPrimarySwings()) {
        box->LabelSwings(form.LabelLows(), form.LabelHighs());
        box->Invalidate();
    }
}

// ---- add text ----

QFont ClampAddTextFont(QFont font) {
    // A font sized in pixels reports -1 and passes through unchanged. Otherwise 6 becomes 8, 20
    // becomes 14 and 11 stays.
    const int size = font.pointSize();
    if (size > 0) font.setPointSize(std::clamp(size, kAddTextMinSize, kAddTextMaxSize));
    return font;
}

TfrmAddText::TfrmAddText(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("frmAddText");
    setWindowTitle("Add Text");
    lock_.EndWithChart([this] { close(); });
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo");
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f("Arial");
    f.setPointSize(10);
    memo_->setFont(f);
    auto* wrap = new QCheckBox(" Use word wrap", this);
    wrap->setObjectName("WordWrapCheckBox");
    QPushButton* font = MakeDialogButton(this, "&Font", "FontButton");
    QPushButton* go = MakeDialogButton(this, "Continue", "ContinueButton");
    QPushButton* close_button = MakeDialogButton(this, "Close", "CloseButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {font, go, close_button, help}) row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addWidget(wrap);
    layout->addLayout(row);
    connect(wrap, &QCheckBox::toggled, this, [this](bool on) {
        memo_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(font, &QPushButton::clicked, this, &TfrmAddText::FontClick);
    connect(go, &QPushButton::clicked, this, &TfrmAddText::ContinueClick);
    // Closing hides the window, so a callback still held is answered false by hideEvent.
    connect(close_button, &QPushButton::clicked, this, [this] {
        LineToolSlot().ArrowClick();
        close();
    });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kAddTextHelp); });
}

void TfrmAddText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taken on restoring from minimized as well. hideEvent releases before its early return, which
    // keeps the two in step.
    lock_.Take();
    // What the user types next is the text.
    memo_->setFocus();
}

void TfrmAddText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    lock_.Release();
    // A text being edited that was not placed again goes back where it was
    // (not while the window is only minimized with the main window).
    if (event->spontaneous()) return;
    // After Continue this is already empty, because the tool then owes the answer; hiding the
    // window does not report a failed placement.
    if (auto done = std::exchange(done_, nullptr)) done(false);
}

void TfrmAddText::SetText(const std::string& text, const QFont& font) {
    memo_->setPlainText(QString::fromStdString(text));
    memo_->setFont(ClampAddTextFont(font));
}

void TfrmAddText::SetFontColor(const QColor& color) {
    font_color_ = color;
    QPalette palette = memo_->palette();
    // Both groups are needed: the memo's window turns inactive when the user clicks elsewhere, and
    // the text would otherwise change colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Text, color);
    memo_->setPalette(palette);
}

void TfrmAddText::FontClick() {
    TFontChoice choice{memo_->font(), WindowsFromColor(font_color_)};
    if (!ChooseFont(choice, this, kAddTextMinSize, kAddTextMaxSize)) return;
    memo_->setFont(ClampAddTextFont(choice.font));
    SetFontColor(ColorFromWindows(choice.color));
}

void TfrmAddText::ContinueClick() {
    TLineToolSlot& slot = LineToolSlot();
    // Taken out first, so hideEvent cannot answer the same callback as well. The early returns
    // below answer false themselves.
    std::function<void(bool)> done = std::exchange(done_, nullptr);
    if (memo_->toPlainText().isEmpty()) {
        slot.ArrowClick();
        if (done) done(false);
        return;
    }
    // Pending events run before the active pane is looked up, so the pane is the one current after
    // them.
    QCoreApplication::processEvents();
    TQvChartBox* box = slot.ActiveBox();
    if (!box) {
        if (done) done(false);
        return;
    }
    // A factory is passed instead of a tool kind because this tool needs the window and the
    // callback. From its creation on, the tool gives the answer.
    slot.StartTool(
        [this, done](TChartView& view, ILineToolServices& services) -> std::unique_ptr<TLineTool> {
            // The window goes in by reference, so it must outlive the tool, and Lines() and Font()
            // return what the memo holds when called.
            return std::make_unique<TAddTextToolWithDone>(view, services, *this, done);
        },
        box, TToolStart{kReleaseNone, false, false});
}

std::vector<std::string> TfrmAddText::Lines() const {
    std::vector<std::string> lines;
    // Empty parts are kept, so a blank line in the middle survives and an empty memo gives one
    // empty line. Word wrap adds no lines, as it is not part of the plain text.
    for (const QString& line : memo_->toPlainText().split('\n')) lines.push_back(line.toStdString());
    return lines;
}

TTextFont TfrmAddText::Font() const {
    const QFont f = memo_->font();
    TTextFont t;
    t.Name = f.family().toStdString();
    // A pixel-sized font has no point size, so 10 is used, the size the memo starts with.
    t.Size = f.pointSize() > 0 ? f.pointSize() : 10;
    t.Bold = f.bold();
    t.Italic = f.italic();
    t.Underline = f.underline();
    t.StrikeOut = f.strikeOut();
    const QColor c = font_color_;
    // Red sits in the low byte, as in a Windows COLORREF: red 255, green 128, blue 0 gives
    // 0x0080FF.
    t.Color = c.red() | (c.green() << 8) | (c.blue() << 16);
    return t;
}

int32_t TfrmAddText::LineWidth(const std::string& line) const {
    return QFontMetrics(memo_->font()).horizontalAdvance(QString::fromStdString(line));
}

// The vertical resolution ties point size to pixel height: at 96, a 10 point font is 10 * 96 / 72,
// about 13 pixels.
int32_t TfrmAddText::PixelsPerInch() const { return logicalDpiY(); }
