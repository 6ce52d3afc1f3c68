// wave_bands.cpp — the wave bands on a chart pane and in the workspace.
#include "swings/ui/wave_bands.h"

#include "chart/ui/canvas.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "core/ini_access.h"
#include "core/xml_attr.h"
#include "swings/ui/swings_plugin.h"

#include <QColor>

#include <algorithm>

namespace {

// Turns the ranges of a wave-count kind into price and time boxes on the pane's primary swings.
// The constant kinds hold what differs between bands, and one base class does the work for them.
// Each paint of a selected band picks the base offset, asks TWaveBandComputation whether the count
// holds, refills Rects and draws the visible ones. Hit testing reads those same Rects, so it
// answers from the last computation. A band's place in the array is both its index for callers and
// its number in the workspace element.
QColor WaveBandsFromBgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Colours keep red in the low byte, so 0xFFFF00 gives red 0, green 255, blue 255 (cyan) and
// 0x00FFFF gives yellow. Bands hold a reference to their kind, so the kinds must outlive them.
// Each wave type is the band's array index plus one.
const TWaveBandKind kW2{"W2", 1, LoadWave2BandRanges, nullptr, {{"w2color1", 0xFFFF00}}};
const TWaveBandKind kW3{"W3", 2, LoadWave3BandRanges, nullptr,
                        {{"w3color1", 0x00FFFF}, {"w3color2", 0xFFFF00}, {"w3color3", 0xFF00FF}}};
const TWaveBandKind kW4{"W4", 3, LoadWave4BandRanges, &TWaveBandComputation::CheckWave4, {{"w4color1", 0xFFFF00}}};
const TWaveBandKind kW5{"W5", 4, LoadWave5BandRanges, &TWaveBandComputation::CheckWave5,
                        {{"w5color1", 0x00FFFF}, {"w5color2", 0xFFFF00}, {"w5color3", 0xFF00FF}}};
const TWaveBandKind kWC{"WC", 5, LoadWaveCBandRanges, nullptr,
                        {{"wCcolor1", 0x00FFFF}, {"wCcolor2", 0xFFFF00}, {"wCcolor3", 0xFF00FF}}};
const TWaveBandKind kGartley{"WG", 6, LoadGartleyBandRanges, &TWaveBandComputation::CheckGartley,
                             {{"Gartleycolor1", 0xFFFF00}}};
const TWaveBandKind kButterfly{"BTR", 7, LoadButterflyBandRanges, &TWaveBandComputation::CheckButterfly,
                               {{"Butterflycolor1", 0xFFFF00}, {"Butterflycolor2", 0xFF00FF}}};

// Puts the canvas pen and brush back however the drawing ends.
class TPenBrushScope {
public:
    // Takes copies of pen and brush, so drawing code may change both freely; the canvas must
    // outlive the scope.
    explicit TPenBrushScope(TCanvas& canvas) : canvas_(canvas), pen_(canvas.pen), brush_(canvas.brush) {}
    ~TPenBrushScope() {
        canvas_.pen = pen_;
        canvas_.brush = brush_;
    }
    TPenBrushScope(const TPenBrushScope&) = delete;
    TPenBrushScope& operator=(const TPenBrushScope&) = delete;

private:
    TCanvas& canvas_;
    QPen pen_;
    QBrush brush_;
};

}  // namespace

// ---- one band ----

void TWaveBand::LoadRanges() {
    // Replaces all three lists, so colours and selections set on the old ranges are lost. Rects
    // gets one entry per price range, because ComputeRects fills both by the same index.
    kind_.load(PriceRanges, TimeRanges, Geometry);
    Rects.assign(PriceRanges.size(), TPriceTimeRect{});
}

bool TWaveBand::PatternHolds(const TWaveBandComputation& computation, int b) const {
    // A kind without a pattern function passes here and is judged by its geometry pairs alone.
    return !kind_.pattern || (computation.*kind_.pattern)(b);
}

void TWaveBand::LoadColors() {
    // Colours match price ranges by position, and the shorter list ends the loop. With no ranges
    // loaded yet, nothing would be set.
    for (size_t i = 0; i < kind_.colors.size() && i < PriceRanges.size(); ++i)
        PriceRanges[i].Color = ReadMainIniInteger("WaveBand", kind_.colors[i].first, kind_.colors[i].second);
}

// Chooses the offset so that the marker's pivot becomes pivot 1 of the count. With the last pivot
// at index 20 and the marker's at 15 the result is 4, and pivot 1 is then 20 - (4 + 1) = 15. A
// marker on the last pivot or on the one before it gives 0.
int TWaveBand::PivotOffset(TSwingsManager& manager) const {
    if (!box_.WaveBandsFollowMarker()) return 0;
    const int a = manager.LastPivotIndex(manager.PrimaryDegree);
    const int d = manager.FindPivotIndexByBar(manager.PrimaryDegree, box_.MarkerBarNumber());
    return d < a ? a - d - 1 : 0;
}

void TWaveBand::ComputeRects() {
    // Hiding the old boxes first means that each early return below leaves nothing to draw or hit.
    for (TPriceTimeRect& r : Rects) r.Visible = false;
    TSwingsManager* manager = PaneSwingsManager(box_);
    if (!manager) return;
    const TWaveBandComputation computation(manager, manager->PrimaryDegree);
    const int b = PivotOffset(*manager);
    if (!PatternHolds(computation, b) || !computation.CheckPivotGeometry(Geometry, b)) return;
    // Price range i pairs with time range i to form box i. Only the price range's Selected flag is
    // consulted, and a range whose pivots are missing is skipped without stopping the others.
    for (size_t i = 0; i < PriceRanges.size() && i < TimeRanges.size() && i < Rects.size(); ++i) {
        const TRangeParameters& range = PriceRanges[i];
        if (!range.Selected) continue;
        double low = 0, high = 0;
        int first = 0, last = 0;
        if (!computation.GetPriceBand(range, b, low, high) || !computation.GetTimeBand(TimeRanges[i], b, first, last))
            continue;
        Rects[i] = {first, static_cast<float>(low), last, static_cast<float>(high), range.Color,
                    range.Caption + " " + GetName(), true};
    }
    // Reached only when the count holds; the returns above leave the pane's values as they were.
    // With several bands selected, the last one painted whose count holds decides both.
    box_.PivotOffset = b;
    box_.WaveType = WaveType();
}

// Sorts the corners because a higher price may map to a smaller y. Paint and HitTest share this
// method, which keeps the clickable area in step with the drawn box.
void TWaveBand::PixelBounds(const TPriceTimeRect& rect, int& left, int& top, int& right, int& bottom) const {
    const int y1 = box_.PriceToPixel(rect.FirstPrice), y2 = box_.PriceToPixel(rect.SecondPrice);
    const int x1 = box_.BarToX(rect.FirstBar), x2 = box_.BarToX(rect.SecondBar);
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    top = std::min(y1, y2);
    bottom = std::max(y1, y2);
}

void TWaveBand::Paint(TCanvas& canvas) {
    if (!Selected || !box_.HasPrimarySwings()) return;
    try {
        ComputeRects();
        // Declared inside the try block, so pen and brush are restored during unwinding, before
        // the handler runs.
        TPenBrushScope keep(canvas);
        canvas.pen = QPen(Qt::gray, 1);
        for (const TPriceTimeRect& r : Rects) {
            if (!r.Visible) continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            PixelBounds(r, left, top, right, bottom);
            canvas.brush = QBrush(WaveBandsFromBgr(r.Color));
            // PixelBounds returns edges that HitTest counts as inside, hence the extra pixel on
            // the right and at the bottom.
            canvas.Rectangle(left, top, right + 1, bottom + 1);
            canvas.TextOut(left + 2, top + 1, QString::fromStdString(r.Caption));
        }
    } catch (...) {
        // A band that cannot be drawn leaves the rest of the picture alone.
    }
}

// Defines a constructor that only binds a class to its kind. LoadRanges has to come first, since
// LoadColors writes into the price ranges it creates. Both are virtual, and called here they
// resolve to the class being constructed or its bases.
#define QV_WAVE_BAND(Class, kind)                              \
    Class::Class(TQvChartBox& box) : TWaveBand(box, kind) {    \
        LoadRanges();                                          \
        LoadColors();                                          \
    }
QV_WAVE_BAND(TW2Band, kW2)
QV_WAVE_BAND(TW3Band, kW3)
QV_WAVE_BAND(TW4Band, kW4)
QV_WAVE_BAND(TW5Band, kW5)
QV_WAVE_BAND(TWCBand, kWC)
QV_WAVE_BAND(TGartleyBand, kGartley)
QV_WAVE_BAND(TButterflyBand, kButterfly)
#undef QV_WAVE_BAND

// ---- the seven bands ----

TWaveBands::TWaveBands(TQvChartBox& box) {
    // This order is also the painting order, so later bands cover earlier ones. Changing it would
    // shift the indices callers use and give saved "band<i>" settings to a different band.
    bands_[0] = std::make_unique<TW2Band>(box);
    bands_[1] = std::make_unique<TW3Band>(box);
    bands_[2] = std::make_unique<TW4Band>(box);
    bands_[3] = std::make_unique<TW5Band>(box);
    bands_[4] = std::make_unique<TWCBand>(box);
    bands_[5] = std::make_unique<TGartleyBand>(box);
    bands_[6] = std::make_unique<TButterflyBand>(box);
}

// Returns nullptr for an index out of range; the methods taking an index rely on this to ignore it
// or answer false. The array keeps ownership.
TWaveBand* TWaveBands::Band(int index) const {
    return index >= 0 && index < kWaveBandCount ? bands_[static_cast<size_t>(index)].get() : nullptr;
}

void TWaveBands::Paint(TCanvas& canvas) {
    for (const auto& band : bands_) band->Paint(canvas);
}

// The first match in array order wins where boxes overlap, and all four edges count as inside. The
// rect argument is left untouched when nothing is hit.
bool TWaveBands::HitTest(int x, int y, TPriceTimeRect& rect) {
    for (const auto& band : bands_) {
        if (!band->Selected) continue;
        for (const TPriceTimeRect& r : band->Rects) {
            if (!r.Visible) continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            band->PixelBounds(r, left, top, right, bottom);
            if (x >= left && x <= right && y >= top && y <= bottom) {
                rect = r;
                return true;
            }
        }
    }
    return false;
}

void TWaveBands::SetBandVisible(int index, bool visible) {
    if (TWaveBand* band = Band(index)) band->Selected = visible;
}

bool TWaveBands::IsBandVisible(int index) const {
    const TWaveBand* band = Band(index);
    return band && band->Selected;
}

void TWaveBands::ToggleBand(int index) {
    if (TWaveBand* band = Band(index)) band->Selected = !band->Selected;
}

// Out-of-range bands and ranges are ignored. The flag takes effect at the band's next
// ComputeRects, not on boxes already computed.
void TWaveBands::SetRangeSelected(int index, int range, bool selected) {
    TWaveBand* band = Band(index);
    if (band && range >= 0 && range < static_cast<int>(band->PriceRanges.size()))
        band->PriceRanges[static_cast<size_t>(range)].Selected = selected;
}

bool TWaveBands::IsRangeSelected(int index, int range) const {
    const TWaveBand* band = Band(index);
    return band && range >= 0 && range < static_cast<int>(band->PriceRanges.size()) &&
           band->PriceRanges[static_cast<size_t>(range)].Selected;
}

// Overwrites colours that came from a workspace with those of the ini file; selections stay.
void TWaveBands::LoadColors() {
    for (const auto& band : bands_) band->LoadColors();
}

void TWaveBands::WriteXml(pugi::xml_node parent) const {
    pugi::xml_node node = parent.append_child("waveBands");
    for (int i = 0; i < kWaveBandCount; ++i) {
        const TWaveBand& band = *bands_[static_cast<size_t>(i)];
        pugi::xml_node e = node.append_child(("band" + std::to_string(i)).c_str());
        WriteXmlBool(e, "selected", band.Selected);
        for (size_t n = 0; n < band.PriceRanges.size(); ++n) {
            // Colours are stored with the workspace, so on reading they take precedence over the
            // ini values loaded at construction. Percentages are not written and keep coming from
            // the ini file.
            e.append_attribute(("color" + std::to_string(n)).c_str()).set_value(band.PriceRanges[n].Color);
            WriteXmlBool(e, ("pSelected" + std::to_string(n)).c_str(), band.PriceRanges[n].Selected);
        }
    }
}

void TWaveBands::ReadXml(const pugi::xml_node& element) {
    for (int i = 0; i < kWaveBandCount; ++i) {
        const pugi::xml_node e = element.child(("band" + std::to_string(i)).c_str());
        if (!e) continue;
        TWaveBand& band = *bands_[static_cast<size_t>(i)];
        // A band element without this attribute switches the band off, whereas colours and range
        // flags below fall back to their current values.
        band.Selected = ReadXmlBool(e, "selected", false);
        for (size_t n = 0; n < band.PriceRanges.size(); ++n) {
            TRangeParameters& r = band.PriceRanges[n];
            r.Color = ReadXmlInt(e, ("color" + std::to_string(n)).c_str(), r.Color);
            r.Selected = ReadXmlBool(e, ("pSelected" + std::to_string(n)).c_str(), r.Selected);
        }
        // WriteXml stores no flags for time ranges, so they are simply switched on.
        for (TRangeParameters& r : band.TimeRanges) r.Selected = true;
    }
}

// ---- on the pane and in the workspace ----

TWaveBands* PaneWaveBands(TQvChartBox& box) { return dynamic_cast<TWaveBands*>(box.WaveBands()); }

void RegisterWaveBands() {
    // Registers the maker and the element handlers together. The handlers look the bands up on
    // each call and do nothing when the pane has none of this type.
    SetWaveBandsMaker([](TQvChartBox& box) { return std::make_unique<TWaveBands>(box); });
    RegisterChartBoxPart("waveBands", {[](TQvChartBox& box, const pugi::xml_node& element) {
                                           if (TWaveBands* bands = PaneWaveBands(box)) bands->ReadXml(element);
                                       },
                                       [](TQvChartBox& box, pugi::xml_node chartbox) {
                                           if (TWaveBands* bands = PaneWaveBands(box)) bands->WriteXml(chartbox);
                                       }});
}
