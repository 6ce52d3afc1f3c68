// price_band_forms.cpp — see price_band_forms.h.
#include "studies/ui/price_band_forms.h"

#include "chart/ui/chart_box.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "shell/base/study_services.h"
#include "studies/price_band_analyses.h"
#include "studies/ui/price_band_slots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace price_band_forms {

// The pens every dialog gives its analysis: bands and lines solid, middle lines dotted.
constexpr int kBandPen = 0;
constexpr int kMiddlePen = 2;

// Bands count from 0 in the code and from 1 on screen, so "Band %d" for band 1 reads "Band 2". A
// caption without the placeholder comes back unchanged.
QString BandCaption(const char* caption, int band) {
    QString text = QString::fromUtf8(caption);
    text.replace("%d", QString::number(band + 1));
    return text;
}

// Gives the bare name of a field for messages: the placeholder is cut out first, and the blanks it
// leaves, or that the table put in front, are trimmed after. "Band %d" becomes "Band", " Middle
// line" becomes "Middle line".
std::string CaptionOf(const TBandFieldInfo& f) {
    std::string text = f.caption;
    const auto at = text.find("%d");
    if (at != std::string::npos) text.erase(at, 2);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The last default in the table stands for all further bands, so {34, 21, 13, 5} gives each line
// its own length while a single {1} serves every band. An empty list means 0.
double DefaultOf(const TBandFieldInfo& f, int band) {
    if (f.defaults.empty()) return 0;
    return f.defaults[std::min<size_t>(static_cast<size_t>(band), f.defaults.size() - 1)];
}

// The moving-average lines' price list and the bar price codes.
constexpr int32_t kLinePriceCodes[] = {3, 1, 2, 6, 7};
// The way back from a price code to the list entry: code 6 is found at index 3, "HL avg". A code
// outside the table falls back to 0, "Close". The table's order has to match the items of
// PriceType in LineFields.
int LinePriceIndex(int32_t code) {
    for (int i = 0; i < 5; ++i)
        if (kLinePriceCodes[i] == code) return i;
    return 0;
}
// The percent bands' price list: close, (H+L)/2, (H+L+C)/3.
int32_t PercentPriceCode(int index) { return index == 1 ? 6 : index == 2 ? 7 : 3; }
// The reverse of PercentPriceCode: 6 gives entry 1 and 7 gives entry 2. Every other code shows as
// entry 0, the close.
int PercentPriceIndex(int32_t code) { return code == 6 ? 1 : code == 7 ? 2 : 0; }

// The position in this list is itself the maType handed to the analyses and the number kept in the
// settings file, so reordering the names would change the meaning of stored settings.
const std::vector<const char*> kMATypes = {"Simple", "Exp"};

}  // namespace price_band_forms

namespace pbf = price_band_forms;

// ---- the entry field ----

TBandEntryField::TBandEntryField(double minimum, double maximum, int decimals, QWidget* parent)
    : TNumberField(parent, {minimum, maximum, decimals, std::nullopt, std::nullopt}) {}

// Narrows the range but never widens it, and never below the field's own minimum. A length field
// of 2 to 999 given 49 becomes 2 to 49, and an entered 60 turns into 49. Given -1 it becomes 2 to
// 2. The number is read before the range changes, so the cap works on what was entered.
void TBandEntryField::Limit(double maximum) {
    const double entered = Value();
    if (maximum < Rule().maximum) SetRange(Rule().minimum, std::max(maximum, Rule().minimum));
    SetValue(std::min(entered, Rule().maximum));
}

// A picture is only a display form: one ending in "%" shows the percent label, any other hides it,
// and the number in the field stays as it is. Fields without such a label just keep the text.
void TBandEntryField::SetPicture(const QString& picture) {
    picture_ = picture;
    setProperty("picture", picture);
    if (suffix_) suffix_->setVisible(picture.endsWith('%'));
}

// ---- the shared dialog ----

TPriceBandForm::TPriceBandForm(const char* caption, int help_context, const char* section, TPriceSlot slot,
                               int bands, std::vector<TBandFieldInfo> fields, TQvChartBox& pane, QWidget* owner,
                               bool first_unnumbered)
    : QDialog(owner), help_context_(help_context), first_unnumbered_(first_unnumbered), section_(section),
      slot_(slot), bands_(bands), fields_(std::move(fields)), pane_(pane) {
    setWindowTitle(caption);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    outer->addLayout(grid_);
    // The controls exist from here on, but still without the user's values; those are filled in at
    // the first showEvent.
    BuildControls();
    auto* row = new QHBoxLayout;
    // AddButton looks the row up by this name among the dialog's children, so the row must be
    // named and placed in the outer layout before the first button is added.
    row->setObjectName("buttonRow");
    outer->addLayout(row);
    row->addStretch();
    QPushButton* ok = AddButton("OK", "cmdOK");
    ok->setDefault(true);  // Enter in a field presses OK
    connect(ok, &QPushButton::clicked, this, &TPriceBandForm::OkClick);
    connect(AddButton("Cancel", "cmdCancel"), &QPushButton::clicked, this, &QDialog::reject);
    connect(AddButton("Help", "cmdHelp"), &QPushButton::clicked, this, [this] { ShowHelp(help_context_); });
}

// Appends at the right end of the row, so buttons that a derived constructor adds come after Help.
// The button is returned for the caller to connect, since nothing is connected here.
QPushButton* TPriceBandForm::AddButton(const char* text, const char* name) {
    auto* row = findChild<QHBoxLayout*>("buttonRow");
    QPushButton* b = MakeDialogButton(this, text, name);
    row->addWidget(b);
    return b;
}

// Lays out one grid row per table entry and one column per band, with the row's label in column 0.
// The same order is kept in controls_, as controls_[field][band], which is how every later access
// finds its widget.
void TPriceBandForm::BuildControls() {
    controls_.assign(fields_.size(), std::vector<QWidget*>(static_cast<size_t>(bands_), nullptr));
    for (size_t f = 0; f < fields_.size(); ++f) {
        const TBandFieldInfo& info = fields_[f];
        const int row = static_cast<int>(f);
        // Check boxes carry their caption themselves, so their rows get no label in column 0.
        if (info.kind != TBandFieldInfo::kCheck) grid_->addWidget(new QLabel(info.caption, this), row, 0);
        for (int b = 0; b < bands_; ++b) {
            // The object name is put together exactly as LoadSettings and SaveSettings build the
            // settings key for this field and band.
            const QString name = QString::fromUtf8(info.key) + QString::fromStdString(Suffix(b));
            QWidget* control = nullptr;
            QWidget* cell = nullptr;
            switch (info.kind) {
            case TBandFieldInfo::kCheck:
                control = new QCheckBox(pbf::BandCaption(info.caption, b), this);
                break;
            case TBandFieldInfo::kInt:
            case TBandFieldInfo::kFloat: {
                auto* field = new TBandEntryField(info.minimum, info.maximum, info.decimals, this);
                // With several bands the message has to tell which column is meant: "Upper" of
                // band 1 is named "Upper (2)". A dialog with a single band needs no number.
                const std::string which = bands_ > 1 ? " (" + std::to_string(b + 1) + ")" : std::string();
                SetNumberFieldCaption(field, QString::fromStdString(pbf::CaptionOf(info) + which));
                // Leaving a field (Tab, a click) with a text it refuses says
                // so at once, as OK would; the field keeps the text and the keyboard.
                CheckWhenLeft(field, [field] {
                    if (!field->isVisible()) return;  // the dialog has closed
                    if (const QString problem = NumberFieldProblem(field); !problem.isEmpty())
                        RefuseNumberField(field, problem);
                });
                control = field;
                // The limit of 99 picks out the Upper and Lower factors, whose maximum is 99.99,
                // and leaves out fields such as Std (9.999) and Scaler (0.5). The percent label
                // starts hidden and appears only through SetPicture, so a dialog that never sets a
                // picture never shows it.
                if (info.kind == TBandFieldInfo::kFloat && info.maximum >= 99) {
                    // The factor fields show a percent sign while their band is in percent.
                    cell = new QWidget(this);
                    auto* h = new QHBoxLayout(cell);
                    h->setContentsMargins(0, 0, 0, 0);
                    field->setParent(cell);
                    h->addWidget(field);
                    auto* percent = new QLabel("%", cell);
                    percent->setVisible(false);
                    h->addWidget(percent);
                    field->SetSuffixLabel(percent);
                }
                break;
            }
            case TBandFieldInfo::kList: {
                auto* list = new QComboBox(this);
                // Adding the first item makes it the current one. That happens before the signal
                // is connected, so filling the list calls no handler.
                for (const char* item : info.items) list->addItem(item);
                const char* key = info.key;
                // The lambda tests on_list_changed_ each time it runs, because a derived
                // constructor can set the handler only after this base part has built the lists,
                // and not every dialog sets one.
                connect(list, &QComboBox::currentIndexChanged, this, [this, key, b] {
                    if (on_list_changed_) on_list_changed_(key, b);
                });
                control = list;
                break;
            }
            }
            control->setObjectName(name);
            // The grid receives the wrapper with the percent label where there is one, while
            // controls_ keeps the entry field itself. Storing the wrapper would make Field()
            // return null.
            grid_->addWidget(cell ? cell : control, row, b + 1);
            controls_[f][static_cast<size_t>(b)] = control;
        }
    }
}

// Keys are compared by their text, and an unknown key gives null. The band is not checked, so it
// must lie from 0 to bands_ - 1.
QWidget* TPriceBandForm::ControlOf(const char* key, int band) const {
    for (size_t f = 0; f < fields_.size(); ++f)
        if (std::strcmp(fields_[f].key, key) == 0) return controls_[f][static_cast<size_t>(band)];
    return nullptr;
}

// This and the next two lookups also give null when the field is of another kind. Checked, Number,
// SetNumber and the like use the result directly, so their key must be in the dialog's table with
// the matching kind.
QCheckBox* TPriceBandForm::Check(const char* key, int band) const {
    return qobject_cast<QCheckBox*>(ControlOf(key, band));
}
TBandEntryField* TPriceBandForm::Field(const char* key, int band) const {
    return dynamic_cast<TBandEntryField*>(ControlOf(key, band));
}
QComboBox* TPriceBandForm::List(const char* key, int band) const {
    return qobject_cast<QComboBox*>(ControlOf(key, band));
}
bool TPriceBandForm::Checked(const char* key, int band) const { return Check(key, band)->isChecked(); }
double TPriceBandForm::Number(const char* key, int band) const { return Field(key, band)->Value(); }
// A list with nothing selected reports -1, which counts as the first entry here.
int TPriceBandForm::Index(const char* key, int band) const { return std::max(List(key, band)->currentIndex(), 0); }
void TPriceBandForm::SetChecked(const char* key, int band, bool on) { Check(key, band)->setChecked(on); }
void TPriceBandForm::SetNumber(const char* key, int band, double value) { Field(key, band)->SetValue(value); }
// An index outside the list, such as one from an edited settings file, selects the first entry.
// The handler is called by hand because Qt sends no signal when the index stays the same. When it
// does change, the handler runs twice, so it must bear being repeated.
void TPriceBandForm::SetIndex(const char* key, int band, int index) {
    QComboBox* list = List(key, band);
    const int i = index >= 0 && index < list->count() ? index : 0;
    list->setCurrentIndex(i);
    if (on_list_changed_) on_list_changed_(key, band);
}

// The colour is stored with red in the lowest byte, so 0x0000FF is red and 0x808000 splits into
// red 0, green 128 and blue 128. Only the check boxes in the band's column are coloured, which
// makes them the legend for its lines.
void TPriceBandForm::ColorBandChecks(int band, int32_t bgr) {
    const QColor color(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (fields_[f].kind != TBandFieldInfo::kCheck) continue;
        QWidget* box = controls_[f][static_cast<size_t>(band)];
        QPalette p = box->palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::ButtonText, color);
        box->setPalette(p);
    }
}

TIniFile TPriceBandForm::Ini() const { return TIniFile(GetBaseFolder() + "QvDesk.Ini"); }

// Fills all controls from the dialog's section of the settings file, taking the table's default
// for a key that is absent. Used only when the pane holds no analysis of this dialog's kind.
void TPriceBandForm::LoadSettings() {
    const TIniFile ini = Ini();
    const TChart* chart = pane_.GetChart();
    // Without a chart the count is 0, and the limited fields are then capped at -1, which Limit
    // turns into their minimum.
    const int bars = chart ? chart->LastBarIndex() : 0;
    for (const TBandFieldInfo& f : fields_)
        for (int b = 0; b < bands_; ++b) {
            const std::string key = f.key + Suffix(b);
            const double def = pbf::DefaultOf(f, b);
            switch (f.kind) {
            case TBandFieldInfo::kCheck:
                SetChecked(f.key, b, ini.ReadBool(section_, key, def != 0));
                break;
            case TBandFieldInfo::kInt:
                SetNumber(f.key, b, ini.ReadInteger(section_, key, static_cast<int>(def)));
                // Must follow SetNumber, since Limit caps the number already in the field. With a
                // last bar index of 100, a stored length of 200 is shown as 99.
                if (f.limited) Field(f.key, b)->Limit(bars - 1);
                break;
            case TBandFieldInfo::kFloat:
                SetNumber(f.key, b, ReadIniFloat(ini, section_, key, def));
                break;
            case TBandFieldInfo::kList:
                SetIndex(f.key, b, ini.ReadInteger(section_, key, static_cast<int>(def)));
                break;
            }
        }
}

// Writes the same keys that LoadSettings reads. The numbers must have passed their check before,
// as OkClick and RemoveClick see to.
void TPriceBandForm::SaveSettings() {
    const TIniFile ini = Ini();
    for (const TBandFieldInfo& f : fields_)
        for (int b = 0; b < bands_; ++b) {
            const std::string key = f.key + Suffix(b);
            switch (f.kind) {
            case TBandFieldInfo::kCheck:
                ini.WriteBool(section_, key, Checked(f.key, b));
                break;
            case TBandFieldInfo::kInt:
                ini.WriteInteger(section_, key, static_cast<int>(std::lround(Number(f.key, b))));
                break;
            case TBandFieldInfo::kFloat:
                WriteIniFloat(ini, section_, key, Number(f.key, b));
                break;
            case TBandFieldInfo::kList:
                // What is stored is the position in the list, not the code the analysis works
                // with: "HL avg" of the moving-average lines is kept as 3, although its price code
                // is 6.
                ini.WriteInteger(section_, key, Index(f.key, b));
                break;
            }
        }
}

void TPriceBandForm::ApplySettings() {
    // The old analysis goes first: the new one computes over the same chart.
    SetPanePriceAnalysis(pane_, slot_, nullptr);
    // MakeAnalysis reads the controls of the derived dialog, so they must hold their final values
    // by now. After Remove it still delivers an analysis, one with all its draw flags off, and not
    // an empty slot.
    SetPanePriceAnalysis(pane_, slot_, MakeAnalysis(&pane_.View()));
}

void TPriceBandForm::OkClick() {
    // If a number is refused, the dialog stays open with nothing stored and the pane unchanged.
    if (!CheckNumberFields(this)) return;
    SaveSettings();
    ApplySettings();
    accept();
}

// Switches the bands and the middle lines of all columns alike. Only the boxes change; the
// settings file and the chart follow when SaveSettings and ApplySettings run.
void TPriceBandForm::SetAllChecks(bool on) {
    for (const TBandFieldInfo& f : fields_)
        if (f.kind == TBandFieldInfo::kCheck)
            for (int b = 0; b < bands_; ++b) SetChecked(f.key, b, on);
}

// Closes the dialog with everything switched off, and stores it that way, so the next load from
// the settings file starts with empty boxes. Numbers that were edited and are acceptable are
// stored too, which keeps them for later use.
void TPriceBandForm::RemoveClick() {
    SetAllChecks(false);
    // Nothing is drawn, so no number is needed: a text a field refuses is
    // dropped for the number the dialog showed, and stored as it was.
    for (const auto& [field, text] : filled_)
        if (!NumberFieldProblem(field).isEmpty()) field->setText(text);
    SaveSettings();
    ApplySettings();
    accept();
}

// The filling waits for the first show because it calls functions of the derived dialog, and
// virtual calls made in the base constructor would not reach them.
void TPriceBandForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get further show events, for instance after being hidden. Filling again would
    // overwrite what the user has entered since.
    if (shown_) return;
    shown_ = true;
    const TQvAnalysis* a = PanePriceAnalysis(pane_, slot_);
    // An analysis already on the pane takes precedence over the settings file, so the dialog shows
    // what is drawn. The kind is tested first because ShowAnalysisSettings casts without a test of
    // its own.
    if (a && IsOwnKind(*a))
        ShowAnalysisSettings(*a);
    else
        LoadSettings();
    // The texts are noted after the values are in place, so that RemoveClick can go back to the
    // numbers first shown.
    filled_.clear();
    for (const std::vector<QWidget*>& row : controls_)
        for (QWidget* control : row)
            if (auto* field = dynamic_cast<TBandEntryField*>(control)) filled_.emplace_back(field, field->text());
}

// ---- Keltner bands ----

namespace price_band_forms {
// Read both for the text of the check boxes and for the drawn lines, so the two match. The user
// cannot change these colours.
constexpr int32_t kKeltnerColors[2] = {0x808000, 0x008000};

// Each entry gives key, caption, kind, minimum, maximum, decimals, whether the chart's bar count
// caps it, the defaults per band, and the items of a list. The order of entries is the order of
// rows. A key is part of the name in the settings file, so renaming one loses the user's stored
// value. On a first start band 1 is drawn with factors of 2.5, and band 2 is off with 1.5.
std::vector<TBandFieldInfo> KeltnerFields() {
    return {
        {"DrawBand", "Band %d", TBandFieldInfo::kCheck, 0, 0, 0, false, {1, 0}},
        {"DrawMiddleLine", "Middle line", TBandFieldInfo::kCheck, 0, 0, 0, false, {0}},
        {"ATR", "ATR", TBandFieldInfo::kInt, 2, 999, 0, true, {20}},
        {"Length", "Length", TBandFieldInfo::kInt, 2, 999, 0, true, {20}},
        {"UpperFactor", "Upper", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {2.5, 1.5}},
        {"LowerFactor", "Lower", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {2.5, 1.5}},
        {"MovingAverageType", "MA Type", TBandFieldInfo::kList, 0, 0, 0, false, {1}, kMATypes},
    };
}
}  // namespace price_band_forms

TfrmTIatrbands::TfrmTIatrbands(TQvChartBox& pane, QWidget* owner)
    : TPriceBandForm("Keltner  Average True Range Bands", 1150, "KeltnerAverage", TPriceSlot::kKeltnerBands, 2,
                     pbf::KeltnerFields(), pane, owner) {
    setObjectName("frmTIatrbands");
    for (int b = 0; b < 2; ++b) ColorBandChecks(b, pbf::kKeltnerColors[b]);
    connect(AddButton("Remove", "cmdRemove"), &QPushButton::clicked, this, &TPriceBandForm::RemoveClick);
}

bool TfrmTIatrbands::IsOwnKind(const TQvAnalysis& a) const {
    return dynamic_cast<const TTITrueRangeMovingAverageAnalysis*>(&a) != nullptr;
}

void TfrmTIatrbands::ShowAnalysisSettings(const TQvAnalysis& analysis) {
    // The cast relies on showEvent having asked IsOwnKind about this same object.
    const auto& sets = static_cast<const TTITrueRangeMovingAverageAnalysis&>(analysis).GetSets();
    for (int b = 0; b < 2; ++b) {
        const TTrueRangeBandSet& s = sets[static_cast<size_t>(b)];
        SetChecked("DrawBand", b, s.drawBand);
        SetChecked("DrawMiddleLine", b, s.drawMiddle);
        SetNumber("ATR", b, s.atr);
        SetNumber("Length", b, s.length);
        SetNumber("UpperFactor", b, s.upperFacter);
        SetNumber("LowerFactor", b, s.lowerFacter);
        SetIndex("MovingAverageType", b, s.maType);
    }
}

// The counterpart of ShowAnalysisSettings: a setting added to the field table has to be carried in
// both, or it is lost when the dialog is opened again on an existing analysis.
std::unique_ptr<TQvAnalysis> TfrmTIatrbands::MakeAnalysis(TChartView* view) const {
    TTITrueRangeMovingAverageAnalysis::Sets sets;
    for (int b = 0; b < 2; ++b) {
        TTrueRangeBandSet& s = sets[static_cast<size_t>(b)];
        s.drawBand = Checked("DrawBand", b);
        s.drawMiddle = Checked("DrawMiddleLine", b);
        s.atr = static_cast<int32_t>(Number("ATR", b));
        s.length = static_cast<int32_t>(Number("Length", b));
        s.upperFacter = static_cast<float>(Number("UpperFactor", b));
        s.lowerFacter = static_cast<float>(Number("LowerFactor", b));
        s.maType = Index("MovingAverageType", b);
        s.bandColor = s.middleColor = pbf::kKeltnerColors[b];
        s.bandStyle = pbf::kBandPen;
        s.middleStyle = pbf::kMiddlePen;
    }
    return std::make_unique<TTITrueRangeMovingAverageAnalysis>(view, sets);
}

// ---- Bollinger bands ----

namespace price_band_forms {
// One colour per band; the constructor and MakeAnalysis index this up to 7, so its size has to
// keep up with the number of bands passed to the base class.
constexpr int32_t kBollingerColors[8] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF,
                                         0xFFFF00, 0x000080, 0x000000, 0x0AD6FA};

// The single default of 1 switches on all eight bands at a first start. Length allows up to 32767
// by the table, but when loaded from the settings file its real maximum is the chart's last bar
// index less one.
std::vector<TBandFieldInfo> BollingerFields() {
    return {
        {"DrawBand", " Band", TBandFieldInfo::kCheck, 0, 0, 0, false, {1}},
        {"DrawMiddleLine", " Middle line", TBandFieldInfo::kCheck, 0, 0, 0, false, {0}},
        {"Length", "Length", TBandFieldInfo::kInt, 3, 32767, 0, true, {21}},
        {"Std", "#Std", TBandFieldInfo::kFloat, 0.1, 9.999, 3, false, {2}},
        {"PriceType", "PriceType", TBandFieldInfo::kList, 0, 0, 0, false, {0}, {"Close", "H and L", "HLC Avg"}},
        {"MovingAverageType", "MA Type", TBandFieldInfo::kList, 0, 0, 0, false, {0}, kMATypes},
    };
}
}  // namespace price_band_forms

TfrmTIboll::TfrmTIboll(TQvChartBox& pane, QWidget* owner)
    : TPriceBandForm("Standard Deviation (Bollinger) Bands", 1190, "Bollinger", TPriceSlot::kBollingerBands, 8,
                     pbf::BollingerFields(), pane, owner, true) {
    setObjectName("frmTIboll");
    for (int b = 0; b < 8; ++b) ColorBandChecks(b, pbf::kBollingerColors[b]);
    // All and None only set the boxes; nothing is stored or redrawn before OK, and Cancel drops
    // the change. This dialog has them in place of a Remove button.
    connect(AddButton("All", "cmdAll"), &QPushButton::clicked, this, [this] { SetAllChecks(true); });
    connect(AddButton("None", "cmdNone"), &QPushButton::clicked, this, [this] { SetAllChecks(false); });
}

bool TfrmTIboll::IsOwnKind(const TQvAnalysis& a) const {
    return dynamic_cast<const TTIBollingerAnalysis*>(&a) != nullptr;
}

void TfrmTIboll::ShowAnalysisSettings(const TQvAnalysis& analysis) {
    const auto& sets = static_cast<const TTIBollingerAnalysis&>(analysis).GetSets();
    for (int b = 0; b < 8; ++b) {
        const TBollingerBandSet& s = sets[static_cast<size_t>(b)];
        SetChecked("DrawBand", b, s.drawBand);
        SetChecked("DrawMiddleLine", b, s.drawMiddle);
        SetNumber("Length", b, s.length);
        SetNumber("Std", b, s.std);
        SetIndex("PriceType", b, s.priceType);
        SetIndex("MovingAverageType", b, s.maType);
    }
}

std::unique_ptr<TQvAnalysis> TfrmTIboll::MakeAnalysis(TChartView* view) const {
    TTIBollingerAnalysis::Sets sets;
    for (int b = 0; b < 8; ++b) {
        TBollingerBandSet& s = sets[static_cast<size_t>(b)];
        s.drawBand = Checked("DrawBand", b);
        s.drawMiddle = Checked("DrawMiddleLine", b);
        s.length = static_cast<int32_t>(Number("Length", b));
        s.std = static_cast<float>(Number("Std", b));
        // Here the list position itself is the price type. The line and percent dialogs translate
        // theirs into price codes instead.
        s.priceType = Index("PriceType", b);
        s.maType = Index("MovingAverageType", b);
        s.bandColor = s.middleColor = pbf::kBollingerColors[b];
        s.bandStyle = pbf::kBandPen;
        s.middleStyle = pbf::kMiddlePen;
    }
    return std::make_unique<TTIBollingerAnalysis>(view, sets);
}

// ---- dynamic moving-average bands ----

namespace price_band_forms {
// Blue for the first band and red for the second, as the lowest byte is red. The dynamic and the
// percent dialogs share the pair.
constexpr int32_t kTwoBandColors[2] = {0xFF0000, 0x0000FF};

// Lengths default to 13 and 8 for the two bands, while the one default of each other number serves
// both. Scaler takes a single decimal, from 0.1 to 0.5.
std::vector<TBandFieldInfo> DyMAFields() {
    return {
        {"DrawBand", "Band %d", TBandFieldInfo::kCheck, 0, 0, 0, false, {1, 0}},
        {"DrawMiddleLine", "Middle line", TBandFieldInfo::kCheck, 0, 0, 0, false, {0}},
        {"Length", "length", TBandFieldInfo::kInt, 2, 999, 0, true, {13, 8}},
        {"Scaler", "scaler", TBandFieldInfo::kFloat, 0.1, 0.5, 1, false, {0.2}},
        {"UpperFactor", "upper", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {1}},
        {"LowerFactor", "lower", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {1}},
    };
}
}  // namespace price_band_forms

TfrmTIdma::TfrmTIdma(TQvChartBox& pane, QWidget* owner)
    : TPriceBandForm("Dynamic Moving Average Bands", 1160, "DynamicMovingAverageLines", TPriceSlot::kDynamicBands, 2,
                     pbf::DyMAFields(), pane, owner) {
    setObjectName("frmTIdma");
    for (int b = 0; b < 2; ++b) {
        ColorBandChecks(b, pbf::kTwoBandColors[b]);
        // The upper and lower distances are percents of the middle line.
        Field("UpperFactor", b)->SetPicture("##.##%");
        Field("LowerFactor", b)->SetPicture("##.##%");
    }
    connect(AddButton("Remove", "cmdRemove"), &QPushButton::clicked, this, &TPriceBandForm::RemoveClick);
}

bool TfrmTIdma::IsOwnKind(const TQvAnalysis& a) const {
    return dynamic_cast<const TTIDynamicMovingAverageAnalysis*>(&a) != nullptr;
}

void TfrmTIdma::ShowAnalysisSettings(const TQvAnalysis& analysis) {
    const auto& sets = static_cast<const TTIDynamicMovingAverageAnalysis&>(analysis).GetSets();
    for (int b = 0; b < 2; ++b) {
        const TDyMABandSet& s = sets[static_cast<size_t>(b)];
        SetChecked("DrawBand", b, s.drawBand);
        SetChecked("DrawMiddleLine", b, s.drawMiddle);
        SetNumber("Length", b, s.length);
        SetNumber("Scaler", b, s.scaler);
        SetNumber("UpperFactor", b, s.upperFacter);
        SetNumber("LowerFactor", b, s.lowerFacter);
    }
}

std::unique_ptr<TQvAnalysis> TfrmTIdma::MakeAnalysis(TChartView* view) const {
    TTIDynamicMovingAverageAnalysis::Sets sets;
    for (int b = 0; b < 2; ++b) {
        TDyMABandSet& s = sets[static_cast<size_t>(b)];
        s.drawBand = Checked("DrawBand", b);
        s.drawMiddle = Checked("DrawMiddleLine", b);
        s.length = static_cast<int32_t>(Number("Length", b));
        s.scaler = static_cast<float>(Number("Scaler", b));
        // The factor goes on as the number in the field: 1.00 shown with a percent sign is passed
        // as 1, not as 0.01.
        s.upperFacter = static_cast<float>(Number("UpperFactor", b));
        s.lowerFacter = static_cast<float>(Number("LowerFactor", b));
        s.bandColor = s.middleColor = pbf::kTwoBandColors[b];
        s.bandStyle = pbf::kBandPen;
        s.middleStyle = pbf::kMiddlePen;
    }
    return std::make_unique<TTIDynamicMovingAverageAnalysis>(view, sets);
}

// ---- moving-average lines ----

namespace price_band_forms {
constexpr int32_t kLineColors[4] = {0xFF0000, 0x0000FF, 0x008000, 0xFF00FF};
// The first three lines are solid and the fourth is dotted.
constexpr int kLinePens[4] = {kBandPen, kBandPen, kBandPen, kMiddlePen};

// PriceType's items must stay in the order of kLinePriceCodes. Offset may be negative and is not
// capped by the bar count, unlike Length, whose minimum of 1 is lower here than in the other
// dialogs.
std::vector<TBandFieldInfo> LineFields() {
    return {
        {"DrawLine", "Line %d", TBandFieldInfo::kCheck, 0, 0, 0, false, {1}},
        {"Length", "length", TBandFieldInfo::kInt, 1, 999, 0, true, {34, 21, 13, 5}},
        {"Offset", "offset", TBandFieldInfo::kInt, -999, 999, 0, false, {0}},
        {"PriceType", "price", TBandFieldInfo::kList, 0, 0, 0, false, {0}, {"Close", "High", "Low", "HL avg", "HLC avg"}},
        {"MovingAverageType", "MA type", TBandFieldInfo::kList, 0, 0, 0, false, {0}, kMATypes},
    };
}
}  // namespace price_band_forms

TfrmTImalin::TfrmTImalin(TQvChartBox& pane, QWidget* owner)
    : TPriceBandForm("Moving Average Lines", 1170, "MovingAverageLines", TPriceSlot::kMovingAverageLines, 4,
                     pbf::LineFields(), pane, owner) {
    setObjectName("frmTImalin");
    for (int b = 0; b < 4; ++b) ColorBandChecks(b, pbf::kLineColors[b]);
    connect(AddButton("Remove", "cmdRemove"), &QPushButton::clicked, this, &TPriceBandForm::RemoveClick);
}

bool TfrmTImalin::IsOwnKind(const TQvAnalysis& a) const {
    return dynamic_cast<const TTIMovingAverageLineAnalysis*>(&a) != nullptr;
}

void TfrmTImalin::ShowAnalysisSettings(const TQvAnalysis& analysis) {
    const auto& sets = static_cast<const TTIMovingAverageLineAnalysis&>(analysis).GetSets();
    for (int b = 0; b < 4; ++b) {
        const TMALineSet& s = sets[static_cast<size_t>(b)];
        SetChecked("DrawLine", b, s.drawLine);
        SetNumber("Length", b, s.length);
        SetNumber("Offset", b, s.offset);
        // The analysis holds a price code, so it is turned into a list position first: 7 selects
        // entry 4, "HLC avg".
        SetIndex("PriceType", b, pbf::LinePriceIndex(s.priceType));
        SetIndex("MovingAverageType", b, s.maType);
    }
}

std::unique_ptr<TQvAnalysis> TfrmTImalin::MakeAnalysis(TChartView* view) const {
    TTIMovingAverageLineAnalysis::Sets sets;
    for (int b = 0; b < 4; ++b) {
        TMALineSet& s = sets[static_cast<size_t>(b)];
        s.drawLine = Checked("DrawLine", b);
        s.length = static_cast<int32_t>(Number("Length", b));
        s.offset = static_cast<int32_t>(Number("Offset", b));
        // Entry 1, "High", becomes code 1, while entry 0, "Close", becomes 3. The clamp keeps the
        // index inside the five codes.
        s.priceType = pbf::kLinePriceCodes[std::clamp(Index("PriceType", b), 0, 4)];
        s.maType = Index("MovingAverageType", b);
        s.color = pbf::kLineColors[b];
        s.style = pbf::kLinePens[b];
    }
    return std::make_unique<TTIMovingAverageLineAnalysis>(view, sets);
}

// ---- moving-average percent bands ----

namespace price_band_forms {
// BandType decides how UpperFactor and LowerFactor are meant, as percent or as points. Their range
// and default of 1 are the same for both.
std::vector<TBandFieldInfo> PercentFields() {
    return {
        {"DrawBand", "Band %d", TBandFieldInfo::kCheck, 0, 0, 0, false, {1, 0}},
        {"DrawMiddleLine", "Middle line", TBandFieldInfo::kCheck, 0, 0, 0, false, {0}},
        {"Length", "length", TBandFieldInfo::kInt, 2, 999, 0, true, {21, 13}},
        {"Offset", "offset", TBandFieldInfo::kInt, -999, 999, 0, false, {0}},
        {"UpperFactor", "upper", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {1}},
        {"LowerFactor", "lower", TBandFieldInfo::kFloat, 0, 99.99, 2, false, {1}},
        {"PriceType", "price", TBandFieldInfo::kList, 0, 0, 0, false, {0}, {"Close", "HL avg", "HLC avg"}},
        {"MovingAverageType", "MA type", TBandFieldInfo::kList, 0, 0, 0, false, {0}, kMATypes},
        {"BandType", "band type", TBandFieldInfo::kList, 0, 0, 0, false, {0}, {"Percent", "Point"}},
    };
}
}  // namespace price_band_forms

TfrmTImapct::TfrmTImapct(TQvChartBox& pane, QWidget* owner)
    : TPriceBandForm("Moving Average Bands", 1180, "MovingAveragePercent", TPriceSlot::kPercentBands, 2,
                     pbf::PercentFields(), pane, owner) {
    setObjectName("frmTImapct");
    for (int b = 0; b < 2; ++b) ColorBandChecks(b, pbf::kTwoBandColors[b]);
    // The band type decides the picture of its band's distances, at once.
    on_list_changed_ = [this](const char* key, int band) {
        // The handler is called for changes in any list of the dialog, and the price and average
        // lists have no bearing on the picture.
        if (std::strcmp(key, "BandType") != 0) return;
        const QString picture = List("BandType", band)->currentIndex() == 1 ? "##.##" : "##.##%";
        Field("UpperFactor", band)->SetPicture(picture);
        Field("LowerFactor", band)->SetPicture(picture);
    };
    // The base constructor built the lists before the handler existed, so it is run once per band
    // by hand to give the distances their first picture.
    for (int b = 0; b < 2; ++b) on_list_changed_("BandType", b);
    connect(AddButton("Remove", "cmdRemove"), &QPushButton::clicked, this, &TPriceBandForm::RemoveClick);
}

bool TfrmTImapct::IsOwnKind(const TQvAnalysis& a) const {
    return dynamic_cast<const TTIMovingAveragePercentAnalysis*>(&a) != nullptr;
}

void TfrmTImapct::ShowAnalysisSettings(const TQvAnalysis& analysis) {
    const auto& sets = static_cast<const TTIMovingAveragePercentAnalysis&>(analysis).GetSets();
    for (int b = 0; b < 2; ++b) {
        const TMAPercentBandSet& s = sets[static_cast<size_t>(b)];
        SetChecked("DrawBand", b, s.drawBand);
        SetChecked("DrawMiddleLine", b, s.drawMiddle);
        SetNumber("Length", b, s.length);
        SetNumber("Offset", b, s.offset);
        SetNumber("UpperFactor", b, s.upperFacter);
        SetNumber("LowerFactor", b, s.lowerFacter);
        SetIndex("PriceType", b, pbf::PercentPriceIndex(s.priceType));
        SetIndex("MovingAverageType", b, s.maType);
        // Every band type other than 1 is shown as "Percent", and MakeAnalysis likewise delivers
        // only 0 or 1.
        SetIndex("BandType", b, s.bandType == 1 ? 1 : 0);
    }
}

std::unique_ptr<TQvAnalysis> TfrmTImapct::MakeAnalysis(TChartView* view) const {
    TTIMovingAveragePercentAnalysis::Sets sets;
    for (int b = 0; b < 2; ++b) {
        TMAPercentBandSet& s = sets[static_cast<size_t>(b)];
        s.drawBand = Checked("DrawBand", b);
        s.drawMiddle = Checked("DrawMiddleLine", b);
        s.length = static_cast<int32_t>(Number("Length", b));
        s.offset = static_cast<int32_t>(Number("Offset", b));
        s.upperFacter = static_cast<float>(Number("UpperFactor", b));
        s.lowerFacter = static_cast<float>(Number("LowerFactor", b));
        // "HL avg" at entry 1 becomes code 6, which PercentPriceIndex turns back into 1 when the
        // dialog is opened on the analysis.
        s.priceType = pbf::PercentPriceCode(Index("PriceType", b));
        s.maType = Index("MovingAverageType", b);
        s.bandType = Index("BandType", b) == 1 ? 1 : 0;
        s.bandColor = s.middleColor = pbf::kTwoBandColors[b];
        s.bandStyle = pbf::kBandPen;
        s.middleStyle = pbf::kMiddlePen;
    }
    return std::make_unique<TTIMovingAveragePercentAnalysis>(view, sets);
}

// ---- the Indicators menu ----

namespace price_band_forms {

// The menu's order: Keltner, lines, dynamic, percent, Bollinger.
constexpr TPriceSlot kOverlaySlots[5] = {TPriceSlot::kKeltnerBands, TPriceSlot::kMovingAverageLines,
                                         TPriceSlot::kDynamicBands, TPriceSlot::kPercentBands,
                                         TPriceSlot::kBollingerBands};

// Registers a maker for dialog T under its menu position. Each call of the maker builds a new
// dialog, which then belongs to the caller.
template <class T>
void InstallOverlayDialog(int which) {
    StudyServices().overlay_dialogs[static_cast<size_t>(which)].Fill(
        [](QWidget* owner, TQvChartBox& pane) -> std::unique_ptr<QDialog> { return std::make_unique<T>(pane, owner); });
}

}  // namespace price_band_forms

// The positions given here must agree with kOverlaySlots. Position 3, for example, opens
// TfrmTImapct, which works on kPercentBands, the slot at index 3; if they differed, the menu would
// open one overlay and test or remove another.
void InstallPriceBandForms() {
    pbf::InstallOverlayDialog<TfrmTIatrbands>(0);
    pbf::InstallOverlayDialog<TfrmTImalin>(1);
    pbf::InstallOverlayDialog<TfrmTIdma>(2);
    pbf::InstallOverlayDialog<TfrmTImapct>(3);
    pbf::InstallOverlayDialog<TfrmTIboll>(4);
    StudyServices().overlay_has_visible_lines = [](TQvChartBox& pane, int which) {
        // A position outside the table counts as nothing visible, as does an empty slot.
        if (which < 0 || which >= 5) return false;
        const TQvAnalysis* a = PanePriceAnalysis(pane, pbf::kOverlaySlots[which]);
        return a && a->HasVisibleLines();
    };
    // Takes the analysis off the pane by emptying its slot, and does nothing for an empty slot or
    // an unknown position. Unlike the dialogs' Remove button it leaves the settings file alone, so
    // the stored boxes stay ticked.
    StudyServices().remove_overlay = [](TQvChartBox& pane, int which) {
        if (which >= 0 && which < 5 && PanePriceAnalysis(pane, pbf::kOverlaySlots[which]))
            SetPanePriceAnalysis(pane, pbf::kOverlaySlots[which], nullptr);
    };
    StudyServices().pane_has_price_analyses = [](TQvChartBox& pane) {
        const TPriceAnalysisSlots* held = FindPanePriceAnalyses(pane);
        // A pane for which no slots are found counts the same as one whose slots are all empty.
        return held && !held->Empty();
    };
}
