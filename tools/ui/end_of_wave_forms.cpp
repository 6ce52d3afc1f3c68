// end_of_wave_forms.cpp — see end_of_wave_forms.h.
#include "tools/ui/end_of_wave_forms.h"


#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/tool_window_places.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

// One tab of a dialog. The section names the stored ratio list for loading and for saving, and it
// also becomes the panel's object name, so changing it cuts the tab off from ratios already stored
// under the old one.
struct TEndOfWaveList {
    const char* page;
    const char* section;
    bool starts_at_236;  // the set that starts at 0.236, its row 16 fixed at 0.236
    std::vector<double> defaults;
    std::vector<double> long_list;  // empty: no "Long List" button
};

namespace {

struct TEndOfWaveDialog {
    int wave;
    const char* caption;
    const char* outer_page;
    std::vector<TEndOfWaveList> lists;
};

// The table is a function-local static, built on the first call and then kept for the whole run.
// An open form holds a reference to its entry's lists, so the table must not be rebuilt or
// returned by value.
const std::vector<TEndOfWaveDialog>& Dialogs() {
    static const std::vector<TEndOfWaveDialog> dialogs = {
        {2, "End of Wave 2 Price Projections", "Wave 2",
         {{"Ret W1", "FibWave2RetW1", false, {0.5, 0.618, 0.786}, {0.382, 0.5, 0.618, 0.786}}}},
        {3, "End of Wave 3  Price Projections", "Wave 3",
         {{"App W1", "FibWave3AppW1", false, {1, 1.618}, {1, 1.618, 2.618}},
          {"Ret W2", "FibWave3RetW2", false, {1.618, 2.618}, {1.618, 2.618, 4.236}}}},
        {4, "End of Wave 4 Price Projections", "Wave 4",
         {{"Ret W3", "FibWave4RetW3", false, {0.382, 0.5}, {0.382, 0.5, 0.618}},
          {"App W2", "FibWave4AppW2", false, {1}, {0.618, 1, 1.618}},
          {"Ret W1-3", "FibWave4RetW1_3", true, {0.236, 0.382, 0.5}, {0.236, 0.382, 0.5, 0.618}}}},
        {5, "End of Wave 5 Price Projections", "Wave 5",
         {{"App W1", "FibWave5AppW1", false, {1}, {1, 1.618}},
          {"App W1-3", "FibWave5AppW1_3", false, {0.382, 0.618}, {0.382, 0.618, 1}},
          {"Ret W4", "FibWave5RetW4", false, {1.272, 1.618}, {1.272, 1.618, 2.618}},
          {"3-5 Ret 2", "FibWave3_5RetW2", false, {2.618, 4.236}, {2.618, 4.236}}}},
        {6, "End of Wave C Price Projections", "Wave C",
         {{"App WA", "FibWaveCAppWA", false, {0.618, 1}, {0.618, 1, 1.618}},
          {"Ext Ret WB", "FibWaveCRetWB", false, {1.618, 2.618}, {1.272, 1.618, 2.618}}}},
        {7, "End of Wave G Price Projections", "Wave G",
         {{"App WA", "FibWaveGartleyAppWA", false, {1}, {}},
          {"Ext Ret WB", "FibWaveGartleyRetWB", false, {1.272, 1.618}, {}},
          {"Ret", "FibWaveGartleyRet", false, {0.5, 0.618, 0.786}, {}}}},
    };
    return dialogs;
}

// A wave that is not in the table gets the first entry, wave 2, so the result can always be
// dereferenced.
const TEndOfWaveDialog& DialogOf(int wave) {
    for (const TEndOfWaveDialog& d : Dialogs())
        if (d.wave == wave) return d;
    return Dialogs().front();
}

constexpr int kRows = 16;
// Tags 1 to 11 carry their ratio in the check box caption, tags 12 to 16 in a field beside it.
// Field() in the header subtracts the same 12 as a plain number, so both must change together.
constexpr int kFirstOwnRow = 12;
constexpr float kFixedLastRatio = 0.236f;

}  // namespace

// ---- panel ----

TEndOfWavePanel::TEndOfWavePanel(std::vector<double> defaults, std::vector<double> long_list, bool fixed_last,
                                 QWidget* parent)
    : QWidget(parent), fixed_last_(fixed_last) {
    auto* grid = new QGridLayout(this);
    for (int tag = 1; tag <= kRows; ++tag) {
        // The check boxes sit directly on the panel, where the ratio matching finds them.
        auto* check = new QCheckBox(this);
        check->setObjectName(QString("cb%1").arg(tag));
        checks_.push_back(check);
        if (tag < kFirstOwnRow) {
            // Fills columns of six from the top: tag 6 lands in row 5 of column 0, tag 7 in row 0
            // of column 1 and tag 11 in row 4 of column 1.
            grid->addWidget(check, (tag - 1) % 6, (tag - 1) / 6);
            continue;
        }
        auto* field = new TRealSpinBox(this);
        field->setObjectName(QString("ed%1").arg(tag));
        SetNumberFieldCaption(field, QString("Ratio %1").arg(tag));
        field->setDecimals(3);
        field->setRange(0, 9.999);
        field->setSingleStep(0.001);
        if (fixed_last_ && tag == kRows) {
            field->setEnabled(false);
            SetNumberFieldUnreadWhileDisabled(field);  // stored as 0.236 whatever it shows
        }
        // Fields are added only from tag 12 on, so index 0 is tag 12, which is what Field() counts
        // on.
        fields_.push_back(field);
        auto* row = new QHBoxLayout;
        row->addWidget(check);
        row->addWidget(field);
        grid->addLayout(row, tag - kFirstOwnRow, 2);
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* defaults_button = MakeDialogButton(this, "Defaults", "DefaultsButton");
    // The ratios are captured by copy, because the constructor's parameters are gone by the time
    // the button is clicked.
    connect(defaults_button, &QPushButton::clicked, this, [this, defaults] { CheckRatioBoxes(this, defaults); });
    buttons->addWidget(defaults_button);
    if (!long_list.empty()) {
        QPushButton* long_button = MakeDialogButton(this, "Long List", "LongListButton");
        connect(long_button, &QPushButton::clicked, this, [this, long_list] { CheckRatioBoxes(this, long_list); });
        buttons->addWidget(long_button);
    }
    buttons->addStretch();
    // Row 6 lies just below the tallest column, which uses rows 0 to 5, and the buttons span all
    // three columns.
    grid->addLayout(buttons, 6, 0, 1, 3);
}

// Fills the controls from the list by position, tag 1 from row 0. With a list shorter than 16 rows
// the remaining controls stay as they are.
void TEndOfWavePanel::Show(const TRatioList& list) {
    for (int tag = 1; tag <= kRows && tag <= list.Count(); ++tag) {
        const TRatio& row = list.Row(tag - 1);
        QCheckBox* check = Check(tag);
        check->setChecked(row.Enabled);
        // For the first eleven rows this caption is also the data: Store parses it back, so it
        // must stay a plain number, and a ratio is kept to three decimals. The user's own rows get
        // no caption, as their field shows the number.
        check->setText(tag < kFirstOwnRow ? QString::asprintf("%5.3f", static_cast<double>(row.Ratio)) : QString());
        if (tag < kFirstOwnRow) continue;
        QDoubleSpinBox* field = Field(tag);
        // The field clamps to 0 to 9.999, so a stored 12.5 becomes 9.999 here. The difference of
        // 2.501 then exceeds 0.0005, half of the last shown decimal, and the text is put back to
        // the stored number; mere rounding stays below that limit.
        field->setValue(row.Ratio);
        // A stored ratio outside the field's range is shown as it is, so that
        // OK tells it, naming the field, and never writes back a cut one.
        if (std::fabs(field->value() - static_cast<double>(row.Ratio)) > 0.0005)
            if (auto* text = field->findChild<QLineEdit*>()) text->setText(FieldNumberText(row.Ratio, field->decimals()));
    }
}

// The reverse of Show: ratios come from the captions for tags 1 to 11 and from the fields above
// that. It changes only the list in memory; SaveControls does the writing.
void TEndOfWavePanel::Store(TRatioList& list) const {
    for (int tag = 1; tag <= kRows && tag <= list.Count(); ++tag) {
        TRatio& row = list.Row(tag - 1);
        row.Enabled = Check(tag)->isChecked();
        if (tag < kFirstOwnRow)
            row.Ratio = static_cast<float>(StrToFloatAnySep(Check(tag)->text().trimmed().toStdString()));
        else
            row.Ratio = static_cast<float>(Field(tag)->value());
    }
    // Runs after the loop so that it overrides whatever the disabled field of tag 16 held.
    if (fixed_last_ && list.Count() >= kRows) list.Row(kRows - 1).Ratio = kFixedLastRatio;
}

// ---- dialog ----

TEndOfWaveForm::TEndOfWaveForm(int wave, QWidget* parent)
    : TToolOptionForm(DialogOf(wave).caption, 5111, parent), lists_(DialogOf(wave).lists) {
    setObjectName(QString("frmEOW%1").arg(wave));
    auto* outer = new QTabWidget(this);
    outer->setObjectName("OuterPages");
    pages_ = new QTabWidget(outer);
    pages_->setObjectName("Pages");
    outer->addTab(pages_, DialogOf(wave).outer_page);
    Body()->addWidget(outer);
    // The table entries, ratio lists and panels are filled in step and share one index, which
    // SaveControls uses to pair them.
    for (const TEndOfWaveList& l : lists_) {
        ratio_lists_.push_back(l.starts_at_236 ? TRatioList::CreateProjectionSet236(l.section)
                                               : TRatioList::CreateProjectionSet(l.section));
        auto* panel = new TEndOfWavePanel(l.defaults, l.long_list, l.starts_at_236, pages_);
        panel->setObjectName(l.section);
        panel->Show(ratio_lists_.back());
        pages_->addTab(panel, l.page);
        panels_.push_back(panel);
    }
}

TEndOfWaveForm::~TEndOfWaveForm() = default;

void TEndOfWaveForm::SaveControls() {
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i]->Store(ratio_lists_[i]);
        ratio_lists_[i].SaveWithRows(lists_[i].section);
    }
}

bool RunEndOfWaveForm(int wave, QWidget* owner) {
    TEndOfWaveForm form(wave, owner);
    form.adjustSize();
    FitWidthToTitle(&form);
    // Centred on the main window, which the Fib price window floats over.
    QWidget* main = owner ? owner->window() : nullptr;
    // When the owner is the Fib price window, window() returns that tool window itself, so one
    // more step to its parent is needed to reach the main window.
    if (main && main->parentWidget()) main = main->parentWidget()->window();
    // Needs the final size, so it follows the two sizing calls. With the main window centred at
    // (800, 500) and a form of 300 by 400, whose own centre is (149, 199), the form moves to (651,
    // 301).
    if (main) form.move(main->geometry().center() - form.rect().center());
    return form.exec() == QDialog::Accepted;
}
