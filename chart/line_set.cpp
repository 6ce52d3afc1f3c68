// line_set.cpp — the drawn-object set and its kinds, and the reading of
// sets from XML. See line_set.h.
#include "chart/line_set.h"

#include "chart/chart_view.h"
#include "chart/clause_encoders.h"
#include "chart/line_xml.h"
#include "chart/price_line.h"
#include "chart/regression_set.h"
#include "chart/text_objects.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/log.h"
#include "core/time_converter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How deep the set being read is nested (1 for the outermost set read).
thread_local int read_depth = 0;

// Counts one level of set reading for as long as it lives. The destructor counts back down even
// when ReadElement is left by an exception, so a failed nested set does not distort the depth of
// its siblings.
struct TDepthScope {
    TDepthScope() { ++read_depth; }
    ~TDepthScope() { --read_depth; }
    TDepthScope(const TDepthScope&) = delete;
    TDepthScope& operator=(const TDepthScope&) = delete;
};

// Gives the factories of the single kinds one common signature, so that they fit the function
// pointer in TKind.
template <class T>
std::unique_ptr<TLine> Make(TChartView& view, const pugi::xml_node& element) {
    return T::CreateFromXml(view, element);
}

// A set kind made empty, then read.
template <class T>
std::unique_ptr<TLine> MakeSet(TChartView& view, const pugi::xml_node& element) {
    auto set = std::make_unique<T>(view);
    set->ReadElement(element);
    return set;
}

struct TKind {
    const char* name;
    std::unique_ptr<TLine> (*make)(TChartView&, const pugi::xml_node&);
    // Marks the kinds whose reading can nest, so ReadElement can refuse one that is too deep
    // before creating it.
    bool is_set;
};

// The element names a set reads, in the order they are compared.
const TKind kKinds[] = {
    {TLine::kElementName, &Make<TLine>, false},
    {TTrend::kElementName, &Make<TTrend>, false},
    {TPrice::kElementName, &Make<TPrice>, false},
    {TTime::kElementName, &Make<TTime>, false},
    {TText::kElementName, &Make<TText>, false},
    {TPivotLabel::kElementName, &Make<TPivotLabel>, false},
    {TBarLabel::kElementName, &Make<TBarLabel>, false},
    {TRegression::kElementName, &Make<TRegression>, false},
    {TLastDayProjectionPrice::kElementName, &Make<TLastDayProjectionPrice>, false},
    {TPreviousDayLevelsPrice::kElementName, &Make<TPreviousDayLevelsPrice>, false},
    {TLineSet::kElementName, &MakeSet<TLineSet>, true},
    {TPriceLineSet::kElementName, &MakeSet<TPriceLineSet>, true},
    {TPTSqrLineSet::kElementName, &MakeSet<TPTSqrLineSet>, true},
    {TFibLineSet::kElementName, &MakeSet<TFibLineSet>, true},
    {TTimeLineSet::kElementName, &MakeSet<TTimeLineSet>, true},
    {TBarLabelSet::kElementName, &MakeSet<TBarLabelSet>, true},
    {TRegressionLineSet::kElementName, &MakeSet<TRegressionLineSet>, true},
    {TFibAppLineSet::kElementName, &MakeSet<TFibAppLineSet>, true},
    {TFibExpLineSet::kElementName, &MakeSet<TFibExpLineSet>, true},
    {TFibRetLineSet::kElementName, &MakeSet<TFibRetLineSet>, true},
};

// Exact, case-sensitive comparison. An unknown name gives nullptr, so a new kind is read from XML
// only once it has a row in kKinds.
const TKind* KindOf(const char* name) {
    for (const TKind& k : kKinds)
        if (std::strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

// Both limits are inside: a date equal to the first or the last one is not outside.
bool DateOutside(double date, double first, double last) {
    return CompareTimes(true, date, first) < 0 || CompareTimes(true, date, last) > 0;
}

}  // namespace

std::unique_ptr<TLine> CreateLineFromXml(TChartView& view, const pugi::xml_node& element) {
    const TKind* kind = KindOf(element.name());
    // Nothing is caught here, so a TDateTextError from a single object goes on to the caller. A
    // set read as the outermost one logs its own bad date instead.
    return kind ? kind->make(view, element) : nullptr;
}

// ---- TLineSet ----

TLineSet::TLineSet(TChartView& view) : TLine(view) {
    Color = 0xC0C0C0;
    PenStyle = 0;
}

TLineSet::~TLineSet() { Clear(); }

std::unique_ptr<TLineSet> TLineSet::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    auto set = std::make_unique<TLineSet>(view);
    set->ReadElement(element);
    return set;
}

// The set owns the object and the result is a borrowed pointer. It survives growth of the list,
// since only the owning pointers move, but not the removal of the object.
TLine* TLineSet::Add(std::unique_ptr<TLine> object) {
    if (!object) return nullptr;
    items_.push_back(std::move(object));
    return items_.back().get();
}

void TLineSet::Insert(int index, std::unique_ptr<TLine> object) {
    if (!object) return;
    // Out-of-range positions are pulled in: -1 inserts at the front, anything above Count() at the
    // end.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, std::move(object));
}

// Hands ownership back to the caller. Only direct children are searched, so an object in a nested
// set must be extracted from the set that FindOwner returns.
std::unique_ptr<TLine> TLineSet::Extract(const TLine* object) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == object) {
            std::unique_ptr<TLine> out = std::move(*it);
            items_.erase(it);
            return out;
        }
    return nullptr;
}

TLine* TLineSet::GetLine(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

// Has no range check, unlike GetLine: the caller must pass an index from 0 to Count() - 1.
void TLineSet::EraseAt(int index) {
    // Taken out of the list before it is freed, so a set never holds a freed object.
    std::unique_ptr<TLine> gone = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
}

void TLineSet::Clear() {
    while (!items_.empty()) EraseAt(Count() - 1);
}

void TLineSet::KeepOnly(const TLine* object) {
    // Walks backwards because EraseAt shifts the later items down; the indexes still to visit stay
    // valid. The other removing loops here do the same. An object that is not a direct child
    // leaves the set empty.
    for (int i = Count() - 1; i >= 0; --i)
        if (items_[static_cast<size_t>(i)].get() != object) EraseAt(i);
}

// Searches depth first and returns the set that holds the object directly, not the outermost one.
// For a nested set it returns that set's parent.
TLineSet* TLineSet::FindOwner(const TLine* object) {
    for (const auto& child : items_) {
        if (child.get() == object) return this;
        if (auto* set = dynamic_cast<TLineSet*>(child.get()))
            if (TLineSet* owner = set->FindOwner(object)) return owner;
    }
    return nullptr;
}

// Looks at direct children only and returns the first match.
TBarLabelSet* TLineSet::FindBarLabelSet() const {
    for (const auto& child : items_)
        if (auto* set = dynamic_cast<TBarLabelSet*>(child.get())) return set;
    return nullptr;
}

void TLineSet::RemoveLastDayProjections() {
    for (int i = Count() - 1; i >= 0; --i)
        if (dynamic_cast<TLastDayProjectionPrice*>(items_[static_cast<size_t>(i)].get())) EraseAt(i);
}

void TLineSet::RemovePreviousDayLevels() {
    for (int i = Count() - 1; i >= 0; --i)
        if (dynamic_cast<TPreviousDayLevelsPrice*>(items_[static_cast<size_t>(i)].get())) EraseAt(i);
}

void TLineSet::RemovePricesBelow(float price) {
    for (int i = Count() - 1; i >= 0; --i) {
        const auto* p = dynamic_cast<const TPrice*>(items_[static_cast<size_t>(i)].get());
        // The comparison is strict and a positive Value is required. With a limit of 100 and price
        // lines at 98, 100 and 103, all of Value 5, only the one at 98 goes; a line of Value 0
        // stays at any price.
        if (p && p->Point1.Price < price && p->Value > 0) EraseAt(i);
    }
}

void TLineSet::RemovePricesAbove(float price) {
    for (int i = Count() - 1; i >= 0; --i) {
        const auto* p = dynamic_cast<const TPrice*>(items_[static_cast<size_t>(i)].get());
        if (p && p->Point1.Price > price && p->Value > 0) EraseAt(i);
    }
}

void TLineSet::SetWidthAll(int32_t width) {
    Width = width;
    // Writes the field of the direct children only. A nested set takes the width for itself while
    // its own children keep theirs; SetColorAll works the same way.
    for (const auto& child : items_) child->Width = width;
}

void TLineSet::SetColorAll(int32_t color) {
    Color = color;
    for (const auto& child : items_) child->Color = color;
}

void TLineSet::Paint(TDrawSurface& surface) {
    if (IsOutsideChart()) return;
    for (const auto& child : items_) child->Paint(surface);
    // Kinds that draw something of their own after this call, as TPTSqrLineSet does with its
    // border, take their pen width from here.
    EffectiveWidth = Selected ? 3 : Width;
}

void TLineSet::DrawPriceLabel(TDrawSurface& surface, int left, int top) {
    for (const auto& child : items_) child->DrawPriceLabel(surface, left, top);
}

void TLineSet::XorDraw() {
    for (const auto& child : items_) child->XorDraw();
}

void TLineSet::XorErase() {
    for (const auto& child : items_) child->XorErase();
}

bool TLineSet::NeedsPriceLabel() const {
    return std::any_of(items_.begin(), items_.end(), [](const auto& c) { return c->NeedsPriceLabel(); });
}

TLine* TLineSet::HitTest(int x, int y, int& best) {
    const TChartView::TGeometryScope scope(View());  // a hit test changes no mapping
    TLine* hit = nullptr;
    for (const auto& child : items_)
        if (TLine* h = child->HitTest(x, y, best)) hit = h;
    return hit;
}

void TLineSet::Remove(TLine* object) {
    for (int i = Count() - 1; i >= 0; --i) {
        TLine* child = items_[static_cast<size_t>(i)].get();
        // Once erased, `object` is only compared by address in the rest of the walk and must not
        // be dereferenced.
        if (child == object) {
            EraseAt(i);
            continue;
        }
        if (auto* set = dynamic_cast<TLineSet*>(child)) {
            // A nested set goes along only when this call took its last child; one that was empty
            // before stays.
            const bool held = set->Count() > 0;
            set->Remove(object);
            if (held && set->Count() == 0) EraseAt(i);
        }
    }
}

void TLineSet::SetPrice1(float price) {
    // Writes the children's points directly, without their virtual SetPrice1, and leaves the set's
    // own Point1 as it is. SetPrice2 is its counterpart.
    for (const auto& child : items_) child->Point1.Price = price;
}

void TLineSet::SetPrice2(float price) {
    for (const auto& child : items_) child->Point2.Price = price;
}

bool TLineSet::RealBarDates(double& first, double& last) const {
    const TChart* chart = Chart();
    // An index below 1 means there is no real bar; `first` and `last` are then left unwritten.
    if (!chart || chart->LastBarIndex() < 1) return false;
    first = FirstBarDate();
    last = LastBarDate();
    return true;
}

bool TLineSet::IsOutsideChart() const {
    // In these two modes the first child speaks for the whole set, measured against the real bars
    // without the future ones: mode 1 tests both its dates, mode 2 only the first. Without
    // children or real bars the set counts as inside.
    if (RangeMode == 1 || RangeMode == 2) {
        if (items_.empty()) return false;
        double first = 0, last = 0;
        if (!RealBarDates(first, last)) return false;
        const TLine& f = *items_.front();
        return DateOutside(f.Point1.Date, first, last) || (RangeMode == 1 && DateOutside(f.Point2.Date, first, last));
    }
    // In the other modes one child inside keeps the set. An empty set counts as outside, since
    // all_of is true for an empty range, so a parent's RemoveOutside drops an empty nested set
    // that uses this test.
    return std::all_of(items_.begin(), items_.end(), [](const auto& c) { return c->IsOutsideChart(); });
}

void TLineSet::RemoveOutside() {
    if (IsOutsideChart()) {
        Clear();
        return;
    }
    // Each direct child is judged as a whole: a nested set that is only partly outside stays with
    // all its children.
    for (int i = Count() - 1; i >= 0; --i)
        if (items_[static_cast<size_t>(i)]->IsOutsideChart()) EraseAt(i);
}

void TLineSet::Recalculate() {
    for (int i = Count() - 1; i >= 0; --i) items_[static_cast<size_t>(i)]->Recalculate();
}

void TLineSet::WriteChildren(pugi::xml_node& node) const {
    // The reverse order is one half of a pair with ReadElement, which reads from the last element
    // back. Items A, B, C are written as C, B, A and come back as A, B, C; changing one side alone
    // would turn the list round at each save.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) (*it)->WriteElement(node);
}

void TLineSet::WriteElement(pugi::xml_node& parent) const {
    pugi::xml_node element = parent.append_child(ElementName());
    WriteAttributes(element);
    WriteChildren(element);
}

void TLineSet::ReadElement(const pugi::xml_node& element) {
    // Counted before the attributes are read, so read_depth already includes this set in the tests
    // below.
    TDepthScope depth;
    try {
        ReadAttributes(element);
    } catch (const TDateTextError& e) {
        // A nested set goes with its date; the outermost set is the chart's
        // own and keeps its defaults so that its objects still load.
        if (read_depth > 1) throw;
        Log().LogWarning(std::string("Drawn objects: \"") + element.name() + "\" " + e.what());
    }
    // The children were written last to first: reading them from the last
    // element back gives the list in the order it was saved from.
    for (pugi::xml_node child = element.last_child(); child; child = child.previous_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const TKind* kind = KindOf(child.name());
        // Elements of unknown name are passed over without a log line.
        if (!kind) continue;
        // The depth is this set's own, so a child set would be one level deeper. At kMaxSetDepth
        // the child is refused, which bounds the recursion whatever the XML holds.
        if (kind->is_set && read_depth >= kMaxSetDepth) {
            Log().LogWarning(std::string("Drawn objects: a \"") + child.name() + "\" nested deeper than " +
                             std::to_string(kMaxSetDepth) + " levels was not read");
            continue;
        }
        try {
            // When the reading throws, Add is not reached, so the list gets no half-read object
            // and the loop goes on with the next element. Exceptions of other types leave the
            // loop.
            Add(kind->make(View(), child));
        } catch (const TDateTextError& e) {
            Log().LogWarning(std::string("Drawn objects: \"") + child.name() + "\" skipped: " + e.what());
        }
    }
}

const char* TLineSet::ElementName() const { return kElementName; }

// ---- TTimeLineSet ----

void TTimeLineSet::Paint(TDrawSurface& surface) {
    // Tested here as well because the base Paint just returns for a set outside the chart, and the
    // connecting line below would still be drawn.
    if (IsOutsideChart()) return;
    TLineSet::Paint(surface);
    if (items_.empty()) return;
    // The children are not kept in date order, so both ends of the connecting line have to be
    // searched for.
    double earliest = items_.front()->Point1.Date, latest = earliest;
    for (const auto& child : items_) {
        if (CompareTimes(true, child->Point1.Date, earliest) < 0) earliest = child->Point1.Date;
        if (CompareTimes(true, child->Point1.Date, latest) > 0) latest = child->Point1.Date;
    }
    // The height of the connecting line comes from the last child's second point alone.
    const int y = View().PriceToY(items_.back()->Point2.Price);
    TPenScope pen(surface);
    surface.SetPenColor(Color);
    surface.MoveTo(DateToX(earliest), y);
    surface.LineTo(DateToX(latest), y);  // both ends drawn
}

void TTimeLineSet::MoveBy(int n, int m) {
    // Moves the set's own two points, which the loop over the children does not touch.
    TLine::MoveBy(n, m);
    for (const auto& child : items_) child->MoveBy(n, m);
}

bool TTimeLineSet::IsOutsideChart() const {
    // A set that is empty or whose first child has no label is never outside. Otherwise one dated
    // child outside hides the whole set, where the base needs all of them outside.
    if (items_.empty() || items_.front()->LabelType == 0) return false;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        switch ((*it)->LabelType) {
            case 10: case 12: case 13: case 32: case 38: continue;  // counts and free text, not dates
            default: break;
        }
        if ((*it)->IsOutsideChart()) return true;
    }
    return false;
}

// ---- TBarLabelSet ----

TLine* TBarLabelSet::Add(std::unique_ptr<TLine> object) {
    auto* label = dynamic_cast<TBarLabel*>(object.get());
    // An object of another kind is refused and freed with the parameter; the caller gets nullptr.
    if (!label) return nullptr;
    // Released only after the cast has succeeded; the same object passes straight to an owner of
    // the narrower type.
    object.release();
    return AddSorted(std::unique_ptr<TBarLabel>(label));
}

TBarLabel* TBarLabelSet::AddSorted(std::unique_ptr<TBarLabel> label) {
    if (!label) return nullptr;
    TBarLabel* added = label.get();
    items_.push_back(std::move(label));
    // Keeps the list ascending by date by moving the new label forward from the end. Equal dates
    // stop the walk, so a label of date 3 added to 1, 3, 5 lands after the existing 3.
    for (size_t i = items_.size() - 1; i > 0; --i) {
        if (CompareTimes(true, items_[i]->Point1.Date, items_[i - 1]->Point1.Date) >= 0) break;
        std::swap(items_[i], items_[i - 1]);
    }
    return added;
}

void TBarLabelSet::ComputeAllDeltas() {
    const TBarLabel* previous = nullptr;
    // Relies on the date order kept by AddSorted: each label is computed against the one before
    // it, the first against nullptr.
    for (const auto& child : items_) {
        auto* label = static_cast<TBarLabel*>(child.get());  // the set holds nothing else
        label->ComputeDeltas(previous);
        previous = label;
    }
}

void TBarLabelSet::Paint(TDrawSurface& surface) {
    if (items_.empty() || IsOutsideChart()) return;
    // Done at each paint, so labels added or removed since the last one need no update of their
    // own.
    ComputeAllDeltas();
    TLineSet::Paint(surface);
}

// ---- TPTSqrLineSet ----

TPTSqrLineSet::TPTSqrLineSet(TChartView& view, bool ticks) : TLineSet(view) {
    Ticks = ticks;
    ShowLabel = true;
    DrawBorder = true;
}

// Uses the set's own two corner points. Under the base's default rule a set without children would
// be outside and its rectangle would not be painted.
bool TPTSqrLineSet::IsOutsideChart() const { return TLine::IsOutsideChart(); }

void TPTSqrLineSet::Paint(TDrawSurface& surface) {
    if (IsOutsideChart()) return;
    // Runs before the border is drawn, because it sets the EffectiveWidth used below.
    TLineSet::Paint(surface);
    const int x1 = DateToX(Point1.Date), x2 = DateToX(Point2.Date);
    const int ya = View().PriceToY(Point2.Price), yb = View().PriceToY(Point1.Price);
    std::string label;
    if (ShowLabel) label = Utf8Prefix(SpanText(Ticks), 31);
    TPenScope pen(surface);
    TFontColorScope font_color(surface);
    surface.SetFontColor(0x808080);
    surface.SetPenColor(Color);
    surface.SetPenWidth(EffectiveWidth);
    surface.SetPenStyle(kPenSolid);
    // A set without children shows its outline even with DrawBorder off, since nothing else would
    // mark its place.
    if (DrawBorder || IsEmpty()) {
        surface.MoveTo(x1, ya);
        surface.LineTo(x1, yb);
        surface.LineTo(x2, yb);
        surface.LineTo(x2, ya);
        surface.LineTo(x1, ya);
    }
    if (ShowLabel) {
        int y = yb;
        // The label sits outside the rectangle at the corner of point 1. With yb = 100, ya = 300
        // and a text 12 pixels high it starts at 88 and ends on the top edge; when price 1 is the
        // lower one, it hangs from the bottom edge.
        if (yb < ya) y -= surface.TextHeight(label);  // price 1 is the higher price
        surface.TextOut(x1, y, label);
    }
}

TLine* TPTSqrLineSet::HitTest(int x, int y, int& best) {
    // A child that is hit wins at once, even if an edge of the rectangle is nearer.
    if (TLine* child = TLineSet::HitTest(x, y, best)) return child;
    const int x1 = DateToX(Point1.Date), x2 = DateToX(Point2.Date);
    const int ya = View().PriceToY(Point2.Price), yb = View().PriceToY(Point1.Price);
    const auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    bool hit = false;
    // An edge counts only within its own length, and each success narrows `best` for the next. For
    // columns 100 and 200, rows 50 and 80 and `best` 5, the point (103, 60) hits the left edge at
    // distance 3. A point well inside the rectangle hits nothing.
    const auto test = [&](int distance, bool inside) {
        if (inside && distance < best) {
            best = distance;
            hit = true;
        }
    };
    test(std::abs(x - x1), between(y, ya, yb));
    test(std::abs(x - x2), between(y, ya, yb));
    test(std::abs(y - ya), between(x, x1, x2));
    test(std::abs(y - yb), between(x, x1, x2));
    return hit ? this : nullptr;
}

std::string TPTSqrLineSet::AlertCondition() const {
    const TChart* chart = Chart();
    if (!chart) return {};
    // Sorted, so the text reads from low to high and early to late whichever corner was placed
    // first.
    const float low = std::min(Point1.Price, Point2.Price), high = std::max(Point1.Price, Point2.Price);
    const double early = std::min(Point1.Date, Point2.Date), late = std::max(Point1.Date, Point2.Date);
    return "(" + chart->FormatPrice(false, false, low) + "<P<" + chart->FormatPrice(false, false, high) + ")" +
           "  (" + chart->FormatDateLabel(early) + "<T< " + chart->FormatDateLabel(late) + ")";
}

std::string TPTSqrLineSet::AlertFormula() const {
    TClauseEncoders* encoders = InstalledClauseEncoders();
    const TChart* chart = Chart();
    // Empty when no encoders are installed or the view has no chart.
    if (!encoders || !chart) return {};
    // The corners go in as stored, not sorted as in AlertCondition.
    return encoders->EncodeTimeAndPriceBetweenClause(chart->GetIntervalCode() == 'I', chart->GetPriceType(),
                                                     Point1.Price, Point2.Price, Point1.Date, Point2.Date);
}
