// qv_ratios_with_internal.cpp — see qv_ratios_with_internal.h.
#include "tools/ui/qv_ratios_with_internal.h"

#include "tools/ratio_panel_layout.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

namespace {

// Minimum width in pixels; InternalWidth() goes above it when the caption's size hint is larger.
constexpr int kInternalWidth = 122;

// The designed width, or the caption's own when the font needs more.
int InternalWidth(const QCheckBox* box) { return std::max(kInternalWidth, box->sizeHint().width()); }

void SetTextColor(QWidget* w, bool red) { w->setStyleSheet(red ? QStringLiteral("color: red;") : QString()); }

}  // namespace

TQVRatiosWithInternal::TQVRatiosWithInternal(QWidget* parent)
    : TQVRatiosWithSetsSetup(parent), internal_(new QCheckBox(QStringLiteral("Use as internal ratios"), this)) {
    internal_->setObjectName("cbUseInternal");
    internal_->setFixedWidth(InternalWidth(internal_));
    connect(internal_, &QCheckBox::toggled, this, &TQVRatiosWithInternal::ColorInternalRows);
    // While the base constructors ran, virtual calls went to the base versions of ButtonsTop and
    // PlaceButtons. This pass is the first to reach the overrides here and give the check box its
    // place.
    Relayout();
}

void TQVRatiosWithInternal::SetUseInternal(bool on) {
    internal_->setChecked(on);
    // setChecked emits toggled only when the state changes, so the rows are coloured here for the
    // unchanged case too.
    ColorInternalRows();
}

bool TQVRatiosWithInternal::GetUseInternal() const { return internal_->isChecked(); }

int TQVRatiosWithInternal::ButtonsTop() const {
    const int check_height = internal_ ? internal_->sizeHint().height() : 0;
    // With a check box 20 pixels high the buttons move down by 25.
    return TQVRatiosWithSetsSetup::ButtonsTop() + check_height + 5;
}

void TQVRatiosWithInternal::PlaceButtons() {
    TQVRatiosWithSetsSetup::PlaceButtons();
    // With no rows, the index RatioCount() - 1 below would be -1.
    if (!internal_ || !HasAllNoneButtons() || RatioCount() == 0) return;
    const int h = internal_->sizeHint().height();
    const int width = InternalWidth(internal_);
    // Lines up the right edges: a last row's box at x 200, 16 wide, puts a 122 wide check box at
    // 94. In a narrow panel the result stops at 0.
    const int x = std::max(0, CheckBox(RatioCount() - 1)->x() + CheckBox(RatioCount() - 1)->width() - width);
    // This calls the base ButtonsTop on purpose: the override already counts the check box's own
    // height and would put it level with the buttons.
    internal_->setGeometry(x, TQVRatiosWithSetsSetup::ButtonsTop() - 3, width, h);
    if (x + width > this->width()) setMinimumWidth(x + width);
    internal_->show();
    // The button line moved down by the check box: the panel grows with it.
    if (AutoSize()) setFixedHeight(std::max(height(), ButtonsTop() + kButtonHeight + 5));
    // A rebuild makes new, uncoloured fields and ends here through Relayout, so the colour is
    // applied again.
    ColorInternalRows();
}

void TQVRatiosWithInternal::ColorInternalRows() {
    if (!internal_) return;
    const bool red = internal_->isChecked();
    // With 18 rows this colours rows 12 to 17, the first value field of each.
    for (int row = FirstInternalRow(); row < RatioCount(); ++row) SetTextColor(Field(row, 0), red);
    SetTextColor(internal_, red);
}
