// ratios_setup.cpp — see ratios_setup.h.
#include "tools/ui/ratios_setup.h"

#include "tools/ratio_rows.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"
#include "tools/ratio_panel_layout.h"
#include "tools/ratio_set_file.h"
#include "core/ui/color_combo.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Side in pixels of one square picture; the strip made from four of them is 52 by 13.
constexpr int kGlyphSide = 13;
// A row's field shows a ratio of up to this many digits before the point
// ("100.000" of a percent of price, "1000" bars) whole, signed.
constexpr int kShownWholeDigits = 4;

// Signed decimals with the given decimals, or whole numbers (counts) for 0.
TNumberRule FieldRule(int decimal_digits) {
    if (decimal_digits > 0) return {-1e12, 1e12, decimal_digits, std::nullopt, std::nullopt};
    // The limits are those of a 32-bit int, less its lowest value, so the range is symmetric.
    return {-2147483647.0, 2147483647.0, 0, std::nullopt, std::nullopt};
}

TNumberField* MakeField(QWidget* parent, int decimal_digits) {
    auto* field = new TNumberField(parent, FieldRule(decimal_digits));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
    return field;
}

}  // namespace

QPixmap MakeWidthGlyph() {
    QPixmap glyph(4 * kGlyphSide, kGlyphSide);
    glyph.fill(Qt::white);
    QPainter p(&glyph);
    const int mid = kGlyphSide / 2;
    const QColor colors[] = {Qt::black, Qt::gray, Qt::black, Qt::black};
    const int thickness[] = {1, 1, 3, 3};
    for (int k = 0; k < 4; ++k)
        p.fillRect(k * kGlyphSide + 1, mid - thickness[k] / 2, kGlyphSide - 2, thickness[k], colors[k]);
    return glyph;
}

TQVWidthControl::TQVWidthControl(QWidget* parent, int row_number) : button_(new QToolButton(parent)) {
    // Built when the first control is made, because a QPixmap needs a running QGuiApplication, and
    // then shared by the later ones.
    static const QPixmap glyph = MakeWidthGlyph();
    QIcon icon;
    icon.addPixmap(glyph.copy(0, 0, kGlyphSide, kGlyphSide), QIcon::Normal, QIcon::Off);
    icon.addPixmap(glyph.copy(kGlyphSide, 0, kGlyphSide, kGlyphSide), QIcon::Disabled, QIcon::Off);
    // Picture 3 is the thick line for the checked state; picture 2 is not used here.
    icon.addPixmap(glyph.copy(3 * kGlyphSide, 0, kGlyphSide, kGlyphSide), QIcon::Normal, QIcon::On);
    button_->setIcon(icon);
    button_->setIconSize({kGlyphSide, kGlyphSide});
    button_->setCheckable(true);  // each row toggles on its own
    button_->setAutoRaise(true);
    button_->setFixedSize(kToggleWidth, kToggleHeight);
    // Keeps Tab moving through the value fields without stopping at each toggle.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setObjectName(QStringLiteral("width%1").arg(row_number));
    button_->show();
}

// The button is also a child of the panel. Deleting it here takes it off the parent's list, so Qt
// does not delete it a second time.
TQVWidthControl::~TQVWidthControl() { delete button_; }

int TQVWidthControl::Width() const { return button_->isChecked() ? 3 : 1; }

// Only 3 shows as thick. A width of 2 leaves the button up, and Width() then returns 1.
void TQVWidthControl::SetWidth(int width) { button_->setChecked(width == 3); }

// The panel has rows from the start. Virtual calls made from here reach only this class's
// versions, so a derived class that overrides ButtonsTop or PlaceButtons has to call Relayout in
// its own constructor.
TQVRatiosSetup::TQVRatiosSetup(QWidget* parent) : QFrame(parent), beep_([] { QApplication::beep(); }) {
    RebuildRows();
}

TQVRatiosSetup::~TQVRatiosSetup() { FreeRows(); }

// ---- shape ----

void TQVRatiosSetup::Reshape(int& field, int value) {
    // The rebuild deletes all rows and makes new ones, so typed or loaded values are gone. Shape
    // the panel first and fill it afterwards.
    field = value;
    RebuildRows();
}

void TQVRatiosSetup::Reshape(bool& field, bool value) {
    field = value;
    RebuildRows();
}

void TQVRatiosSetup::SetHasColorControl(bool on) { Reshape(shape_.has_color, on); }
void TQVRatiosSetup::SetHasWidthControl(bool on) { Reshape(shape_.has_width, on); }
void TQVRatiosSetup::SetRatioCount(int count) { Reshape(shape_.ratio_count, RatioCountSet(count, shape_.column_count)); }
void TQVRatiosSetup::SetEditWidth(int pixels) { Reshape(shape_.edit_width, std::max(0, pixels)); }
void TQVRatiosSetup::SetTopMargin(int pixels) { Reshape(shape_.top_margin, pixels); }
void TQVRatiosSetup::SetAutoSize(bool on) { Reshape(auto_size_, on); }
void TQVRatiosSetup::SetHasAllNoneButtons(bool on) { Reshape(shape_.has_all_none, on); }

void TQVRatiosSetup::SetColumnCount(int count) {
    // Stored directly, so that the row count below is worked out with the new number of columns
    // and the rows are rebuilt once instead of twice.
    shape_.column_count = std::max(1, count);
    Reshape(shape_.ratio_count, RatioCountForColumns(shape_.ratio_count, shape_.column_count));
}

void TQVRatiosSetup::SetColumnSpace(int pixels) {
    if (pixels >= 0) Reshape(shape_.column_space, pixels);
}

void TQVRatiosSetup::SetEditCount(int count) {
    // An unchanged count skips the rebuild and so keeps the rows' contents; counts below 1 are
    // taken as 1.
    if (std::max(1, count) != shape_.edit_count) Reshape(shape_.edit_count, std::max(1, count));
}

void TQVRatiosSetup::SetSideMargin(int pixels) {
    if (pixels != shape_.side_margin) Reshape(shape_.side_margin, pixels);
}

void TQVRatiosSetup::SetDecimalDigits(int digits) {
    decimal_digits_ = std::max(0, digits);
    // The existing fields get the new rule in place, without a rebuild.
    for (auto& column : fields_)
        for (TNumberField* field : column) field->SetRule(FieldRule(decimal_digits_));
}

// shape_ holds what was asked for, while this copy holds the sizes really used, which depend on
// the font. If 40 pixels were asked for and the widest number needs 52, the fields become 52 wide.
// Positions must come from here, so that fields, crosses, toggles and combos agree.
TRatioPanelShape TQVRatiosSetup::Shape() const {
    TRatioPanelShape s = shape_;
    s.buttons_width = ButtonsWidth();
    // Wide enough for the largest ratio a row shows, in the panel's font.
    s.edit_width = std::max(s.edit_width, NumberFieldWidth(this, WidestNumberText(kShownWholeDigits, decimal_digits_)));
    return s;
}

int TQVRatiosSetup::ButtonsWidth() const { return ButtonLineWidth(false); }

int TQVRatiosSetup::ButtonsTop() const { return ButtonLineY(Shape()); }

void TQVRatiosSetup::FreeRows() {
    for (QCheckBox* c : checks_) delete c;
    for (auto& column : fields_)
        for (TNumberField* f : column) delete f;
    for (QLabel* l : crosses_) delete l;
    for (TColorCombo* c : colors_) delete c;
    checks_.clear();
    fields_.clear();
    crosses_.clear();
    // The controls are held by unique_ptr, so clearing the list deletes their buttons too.
    widths_.clear();
    colors_.clear();
    delete all_;
    delete none_;
    // A rebuild without All and None does not set these again, and the next FreeRows deletes them
    // once more; null makes that harmless.
    all_ = none_ = nullptr;
}

// Deletes the old widgets and makes a full set for the current shape_, then connects the change
// handlers and lets Relayout place everything. Pointers from Field(), WidthControl() or
// ColorCombo() must not be kept across this call.
void TQVRatiosSetup::RebuildRows() {
    FreeRows();
    // The outer index is the value within a row and the inner one the row, so fields_[1][4] is the
    // second value of the fifth row.
    fields_.resize(static_cast<size_t>(shape_.edit_count));
    for (int i = 0; i < shape_.ratio_count; ++i) {
        auto* check = new QCheckBox(this);
        check->setFocusPolicy(Qt::ClickFocus);
        check->setChecked(i % 2 == 1);  // until the rows are loaded
        checks_.push_back(check);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        check->show();
        for (int j = 0; j < shape_.edit_count; ++j) {
            TNumberField* field = MakeField(this, decimal_digits_);
            field->setObjectName(QStringLiteral("value%1_%2").arg(i + 1).arg(j));
            SetNumberFieldCaption(field, shape_.edit_count > 1 ? QStringLiteral("Row %1, value %2").arg(i + 1).arg(j + 1)
                                                               : QStringLiteral("Row %1").arg(i + 1));
            fields_[static_cast<size_t>(j)].push_back(field);
            field->show();
            // A cross stands between two values, so a row with 3 values gets 2 of them.
            if (j + 1 < shape_.edit_count) {
                crosses_.push_back(new QLabel(QStringLiteral(" x "), this));
                crosses_.back()->show();
            }
        }
        if (shape_.has_width) widths_.push_back(std::make_unique<TQVWidthControl>(this, i + 1));
        if (shape_.has_color) {
            auto* combo = new TColorCombo(this);
            combo->SetSelectedColor(DefaultColor);
            colors_.push_back(combo);
            combo->show();
        }
    }
    if (shape_.has_all_none) {
        all_ = new QPushButton(QStringLiteral("All"), this);
        none_ = new QPushButton(QStringLiteral("None"), this);
        connect(all_, &QPushButton::clicked, this, &TQVRatiosSetup::SelectAll);
        connect(none_, &QPushButton::clicked, this, &TQVRatiosSetup::SelectNone);
        all_->show();
        none_->show();
    }
    // Connected once the rows have their first state, so building them is no change.
    for (QCheckBox* check : checks_) connect(check, &QCheckBox::toggled, this, [this] { DoChange(); });
    for (auto& column : fields_)
        for (TNumberField* field : column) connect(field, &QLineEdit::textChanged, this, [this] { DoChange(); });
    Relayout();
}

void TQVRatiosSetup::Relayout() {
    const TRatioPanelShape s = Shape();
    for (int i = 0; i < shape_.ratio_count; ++i) {
        const int centre = RowPlaceOf(s, i).centre_y;
        checks_[static_cast<size_t>(i)]->setGeometry(CheckBoxX(s, i), centre - kCheckWidth / 2, kCheckWidth,
                                                     kCheckWidth);
        for (int j = 0; j < shape_.edit_count; ++j) {
            fields_[static_cast<size_t>(j)][static_cast<size_t>(i)]->setGeometry(
                FieldX(s, i, j), centre - kFieldHeight / 2, s.edit_width, kFieldHeight);
            // The crosses lie in one list, row after row: with 3 values per row, the cross after
            // value 1 of row 2 is at 2 * 2 + 1 = 5.
            if (j + 1 < shape_.edit_count)
                crosses_[static_cast<size_t>(i * (shape_.edit_count - 1) + j)]->setGeometry(
                    CrossLabelX(s, i, j), centre - kFieldHeight / 2, 12, kFieldHeight);
        }
        if (shape_.has_width) widths_[static_cast<size_t>(i)]->Button()->move(ToggleX(s, i), centre - kToggleHeight / 2);
        if (shape_.has_color)
            colors_[static_cast<size_t>(i)]->setGeometry(ComboX(s, i), centre - kComboHeight / 2, s.edit_width,
                                                         kComboHeight);
    }
    const int w = PanelWidth(s);
    const int h = PanelHeight(s);
    // An automatically sized panel takes exactly the computed size. Otherwise it only grows to the
    // needed width and keeps any extra space it has.
    if (auto_size_) {
        setFixedSize(w, h);
    } else {
        setMinimumWidth(w);
        if (width() < w) resize(w, height());
    }
    // Only valid when the buttons exist, as PlaceButtons uses both pointers unchecked. It follows
    // the sizing because an override may enlarge the panel again.
    if (shape_.has_all_none) PlaceButtons();
}

void TQVRatiosSetup::PlaceButtons() {
    const TRatioPanelShape s = Shape();
    const int x = ButtonLineX(s, PanelWidth(s));
    // Goes through the virtual function, so a derived panel can move the button line down to make
    // room above it.
    const int y = ButtonsTop();
    all_->setGeometry(x, y, kAllNoneWidth, kButtonHeight);
    none_->setGeometry(x + kAllNoneWidth + 1, y, kAllNoneWidth, kButtonHeight);
}

void TQVRatiosSetup::DoChange() {
    // Listeners of the signal run before the OnChange callback.
    emit Changed();
    if (OnChange) OnChange(this);
}

// ---- rows ----

TNumberField* TQVRatiosSetup::Field(int row, int field) const {
    // The indexes are swapped against the parameters to match the storage; at() throws
    // std::out_of_range for a row or value that does not exist.
    return fields_.at(static_cast<size_t>(field)).at(static_cast<size_t>(row));
}

TQVWidthControl* TQVRatiosSetup::WidthControl(int row) const {
    return shape_.has_width ? widths_.at(static_cast<size_t>(row)).get() : nullptr;
}

TColorCombo* TQVRatiosSetup::ColorCombo(int row) const {
    return shape_.has_color ? colors_.at(static_cast<size_t>(row)) : nullptr;
}

TRatioRowsShape TQVRatiosSetup::RowsShape() const {
    return {shape_.edit_count, shape_.has_width, shape_.has_color, DefaultWidth, DefaultColor, CountRows};
}

std::vector<TRatioRowState> TQVRatiosSetup::RowsState() const {
    std::vector<TRatioRowState> rows(static_cast<size_t>(shape_.ratio_count));
    for (size_t i = 0; i < rows.size(); ++i) {
        TRatioRowState& row = rows[i];
        row.checked = checks_[i]->isChecked();
        // A number is stored in the files' one form ("0,5" as 0.5); a text
        // that is none as typed, which CheckEntries refuses before any write.
        for (const auto& column : fields_) {
            const TNumberField* field = column[i];
            row.values.push_back(field->IsNumber() ? GeneralFloatText(field->Number()) : field->text().toStdString());
        }
        // Without a width or colour control the row keeps the defaults of TRatioRowState.
        if (shape_.has_width) row.width = widths_[i]->Width();
        if (shape_.has_color) row.color = colors_[i]->SelectedColor();
    }
    return rows;
}

void TQVRatiosSetup::ApplyRows(const std::vector<TRatioRowState>& rows) {
    // Takes as many rows and values as both sides have: surplus input is ignored, and panel rows
    // beyond it stay as they were. Each box or text that really changes emits Changed, so a load
    // looks like an edit to listeners.
    for (size_t i = 0; i < rows.size() && i < checks_.size(); ++i) {
        const TRatioRowState& row = rows[i];
        checks_[i]->setChecked(row.checked);
        for (size_t j = 0; j < fields_.size() && j < row.values.size(); ++j)
            fields_[j][i]->setText(QString::fromStdString(row.values[j]));
        if (shape_.has_width) widths_[i]->SetWidth(row.width);
        if (shape_.has_color) colors_[i]->SetSelectedColor(row.color);
    }
}

void TQVRatiosSetup::LoadFromIni() {
    if (IniSection.empty()) return;
    // Loading starts from the rows now shown, so the list already has the panel's row count.
    std::vector<TRatioRowState> rows = RowsState();
    unread_rows_ = LoadRatioRowsFromIni(TQvDeskIni(), IniSection, RowsShape(), rows);
    ApplyRows(rows);
}

void TQVRatiosSetup::SaveToIni() { SaveRatioRowsToIni(TQvDeskIni(), IniSection, RowsShape(), RowsState()); }

void TQVRatiosSetup::SaveToFile(const std::string& path) {
    SaveRatioSetFile(path, RowsShape(), RowsState(), OnSave);
}

bool TQVRatiosSetup::LoadFromFile(const std::string& path) {
    std::vector<TRatioRowState> rows = RowsState();
    // The rows are in the panel before the dialog hears of the load.
    const TSetFileLoad result = LoadRatioSetFile(path, RowsShape(), rows, [&](pugi::xml_node set) {
        ApplyRows(rows);
        if (OnLoad) OnLoad(set);
    });
    return result == TSetFileLoad::kLoaded;
}

void TQVRatiosSetup::SelectAll() {
    // Each box that was off emits Changed separately, so 8 unchecked rows give 8 signals.
    for (QCheckBox* check : checks_) check->setChecked(true);
}

void TQVRatiosSetup::SelectNone() {
    for (QCheckBox* check : checks_) check->setChecked(false);
}

// Goes through the first value of all rows in the range, then the second, and stops at the first
// one above the limit. The bounds are clamped: with 16 rows, -1 to 20 becomes 0 to 15, and an
// empty range returns true.
bool TQVRatiosSetup::CheckMaximum(int first, int last, double limit) {
    first = std::max(0, first);
    last = std::min(last, shape_.ratio_count - 1);
    for (const auto& column : fields_) {
        for (int i = first; i <= last; ++i) {
            double value = 0;
            if (!checks_[static_cast<size_t>(i)]->isChecked()) continue;
            const TNumberField* field = column[static_cast<size_t>(i)];
            // Text that is no number is passed over, and IsNumber() is asked first so that
            // Number() is read only for valid text. A value equal to the limit is accepted.
            if (!field->IsNumber() || (value = field->Number()) <= limit) continue;
            if (beep_) beep_();
            column[static_cast<size_t>(i)]->setFocus();
            return false;
        }
    }
    return true;
}

// Belongs before a save, because RowsState hands on text that is no number as it was typed.
bool TQVRatiosSetup::CheckEntries() { return CheckNumberFields(this); }

void TQVRatiosSetup::WriteKind(pugi::xml_node element) const { WriteRatioSetKind(element, decimal_digits_); }

// Only returns what the element says; decimal_digits_ stays as it is.
std::string TQVRatiosSetup::ReadKind(const pugi::xml_node& element) const { return ReadRatioSetKind(element); }
