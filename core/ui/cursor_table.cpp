// cursor_table.cpp — see cursor_table.h. Every picture is 32 by 32 pixels: a
// base (the cross-hair of the drawing tools with its hot spot at the centre,
// the pointer with its hot spot at the tip, the text beam, the lens, the drag
// arrows) with a small mark of the tool below right and up to three letters
// above right. Lines are black with a white rim, so they show on any chart.
#include "core/ui/cursor_table.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Draws the program's mouse cursors from a constant table whose rows pair a number and a resource
// name with a base picture, a mark and letters. A request by number is checked for range, sets off
// the drawing of the whole table if that has not happened yet, and gets a copy of the finished
// cursor. Base, mark and letters are painted in that order through one painter class, and the base
// decides the hot spot. Drawing needs a GUI application object; until there is one, requests get
// the plain arrow and the next request tries again.
enum class TBase { kCross, kArrow, kBeam, kLens, kMove, kMoveHz, kMoveVt };
enum class TMark { kNone, kLine, kParallel, kFork, kFan, kSquare, kBox, kEllipse, kHorz, kVert, kZigzag,
                   kEraser, kErasers, kDot, kTag, kArcs, kScatter, kCut };

// The resource name is also the key for sharing a picture: rows 5 and 7 bear the same one, so
// cursor 7 is a copy of cursor 5, and a change to the base, mark or letters of row 7 alone would
// not show.
struct TCursorRow {
    int number;
    const char* resource;
    TBase base;
    TMark mark;
    // Not null; empty for none. Each character needs an entry in kGlyphs to be drawn.
    const char* letters;
};

using B = TBase;
using M = TMark;
constexpr std::array<TCursorRow, kCursorCount> kRows{{
    {1, "ERASE_ONE_CURSOR", B::kArrow, M::kEraser, "1"},
    {2, "ERASE_GROUP_CURSOR", B::kArrow, M::kErasers, ""},
    {3, "PT_SQUARE_CURSOR", B::kCross, M::kSquare, ""},
    {4, "ANDREWS_LINES_CURSOR", B::kCross, M::kFork, ""},
    {5, "TREND_LINE_CURSOR", B::kCross, M::kLine, ""},
    {6, "PARALLEL_LINES_CURSOR", B::kCross, M::kParallel, ""},
    {7, "TREND_LINE_CURSOR", B::kCross, M::kLine, ""},
    {8, "FIB_P_CURSOR", B::kCross, M::kNone, "FP"},
    {9, "FIB_C_CURSOR", B::kCross, M::kNone, "FC"},
    {10, "FIB_T_2_CURSOR", B::kCross, M::kNone, "T2"},
    {11, "FIB_T_3_CURSOR", B::kCross, M::kNone, "T3"},
    {12, "TEXT_CURSOR", B::kBeam, M::kNone, ""},
    {13, "LABELS_CURSOR", B::kCross, M::kTag, ""},
    {14, "WAVE_2_CURSOR", B::kCross, M::kZigzag, "2"},
    {15, "WAVE_3_CURSOR", B::kCross, M::kZigzag, "3"},
    {16, "WAVE_4_CURSOR", B::kCross, M::kZigzag, "4"},
    {17, "WAVE_5_CURSOR", B::kCross, M::kZigzag, "5"},
    {18, "WAVE_C_CURSOR", B::kCross, M::kZigzag, "C"},
    {19, "GANN_ANGLES_CURSOR", B::kCross, M::kFan, ""},
    {20, "TIME_C_CURSOR", B::kCross, M::kNone, "TC"},
    {21, "PRICE_LINE_CURSOR", B::kCross, M::kHorz, ""},
    {22, "HIGH_LINE_CURSOR", B::kCross, M::kHorz, "H"},
    {23, "LOW_LINE_CURSOR", B::kCross, M::kHorz, "L"},
    {24, "CLOSE_LINE_CURSOR", B::kCross, M::kHorz, "C"},
    {25, "OPEN_LINE_CURSOR", B::kCross, M::kHorz, "O"},
    {26, "BABSON_LINES_CURSOR", B::kCross, M::kParallel, "B"},
    {27, "REGRESSION_LINE_CURSOR", B::kCross, M::kScatter, ""},
    {28, "PRICE_C_CURSOR", B::kCross, M::kNone, "PC"},
    {29, "PRICE_PCT_CURSOR", B::kCross, M::kNone, "%"},
    {30, "TIME_LINE_CURSOR", B::kCross, M::kVert, ""},
    {31, "DATE_LABEL_CURSOR", B::kCross, M::kTag, "D"},
    {32, "DOT_CURSOR", B::kCross, M::kDot, ""},
    {33, "ZOOM_CURSOR", B::kLens, M::kNone, ""},
    {34, "CYCLE_ACCORDION_CURSOR", B::kCross, M::kArcs, ""},
    {35, "CUTOFF_CURSOR", B::kCross, M::kCut, ""},
    {36, "BOX_CURSOR", B::kCross, M::kBox, ""},
    {37, "BHL_CURSOR", B::kCross, M::kNone, "BHL"},
    {38, "EDIT_PRI_CURSOR", B::kArrow, M::kZigzag, "P"},
    {39, "EDIT_REF_CURSOR", B::kArrow, M::kZigzag, "R"},
    {40, "DRAGGING_CURSOR", B::kMove, M::kNone, ""},
    {41, "SELECT_SWING_CURSOR", B::kArrow, M::kZigzag, ""},
    {42, "ELLIPSE_CURSOR", B::kCross, M::kEllipse, ""},
    {43, "RETRACEMENT_ANGLES_CURSOR", B::kCross, M::kFan, "%"},
    {44, "DRAGGING_HZ_CURSOR", B::kMoveHz, M::kNone, ""},
    {45, "DRAGGING_VT_CURSOR", B::kMoveVt, M::kNone, ""},
    {46, "FIB_AUTO_CURSOR", B::kCross, M::kNone, "FA"},
    {47, "DATE_C_CURSOR", B::kCross, M::kNone, "DC"},
    {48, "ERASE_KEEP_ME", B::kArrow, M::kEraser, "K"},
    {49, "MOVE_LINE_CURSOR", B::kArrow, M::kLine, ""},
    {50, "WAVE_GARTLEY_CURSOR", B::kCross, M::kZigzag, "G"},
}};

// Checked at compile time because RowOf and the cursor array index by number - 1. A row left out
// at the end is caught too: the array fills it with zeros, and its number 0 fails the comparison.
constexpr bool NumbersInOrder() {
    for (int i = 0; i < kCursorCount; ++i)
        if (kRows[static_cast<size_t>(i)].number != i + 1) return false;
    return true;
}
static_assert(NumbersInOrder(), "row n holds cursor n");

const TCursorRow* RowOf(int number) {
    // Cursor numbers start at 1, so 33 reads element 32, the lens. Callers test the null result
    // for numbers out of range.
    if (number < 1 || number > kCursorCount) return nullptr;
    return &kRows[static_cast<size_t>(number - 1)];
}

// Letters of 3 by 5 pixels, rows from the top, the left pixel the high bit.
struct TGlyph {
    char c;
    std::array<uint8_t, 5> rows;
};
constexpr TGlyph kGlyphs[] = {
    {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}},
    {'5', {7, 4, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},
    {'D', {6, 5, 5, 5, 6}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'K', {5, 6, 4, 6, 5}}, {'L', {4, 4, 4, 4, 7}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'R', {6, 5, 6, 5, 5}}, {'T', {7, 2, 2, 2, 2}}, {'%', {5, 1, 2, 4, 5}},
};

// An even width of 32 has no middle pixel; 15 is the one chosen, and the arms of the cross, 2 to
// 12 and 18 to 28, mirror each other about it.
constexpr QPoint kCentre{15, 15};
// One pixel in from the corner, which leaves row 0 and column 0 for the white rim.
constexpr QPoint kTip{1, 1};
constexpr QPoint kLensCentre{12, 12};

// Draws with a white rim first, then the black line over it.
class TCursorPainter {
public:
    explicit TCursorPainter(QPixmap& pixmap) : p_(&pixmap) {}

    void Lines(std::initializer_list<QLine> lines) {
        // All the lines get their rim before any gets its black stroke; line by line, the rim of a
        // later one would cut through the black of an earlier one where they cross.
        for (int pass = 0; pass < 2; ++pass) {
            p_.setPen(Pen(pass));
            for (const QLine& l : lines) p_.drawLine(l);
        }
    }
    void Polyline(const QPolygon& points) {
        for (int pass = 0; pass < 2; ++pass) {
            p_.setPen(Pen(pass));
            p_.drawPolyline(points);
        }
    }
    // A closed figure: `fill` inside, black edge, white rim.
    void Shape(const QPainterPath& path, const QColor& fill) {
        p_.setBrush(Qt::NoBrush);
        // The 3 pixel white pen straddles the edge. The second pass fills the inside and draws a 1
        // pixel black edge, so of the white only the outer pixel remains as the rim.
        p_.setPen(Pen(0));
        p_.drawPath(path);
        p_.setBrush(fill);
        p_.setPen(Pen(1));
        p_.drawPath(path);
        p_.setBrush(Qt::NoBrush);
    }
    void Polygon(const QPolygon& points, const QColor& fill) {
        QPainterPath path;
        path.addPolygon(points);
        // A polygon added to a path stays open; closing it adds the edge from the last point back
        // to the first.
        path.closeSubpath();
        Shape(path, fill);
    }
    // Letters on a white ground, right-aligned at `right`, top at `top`.
    void Letters(std::string_view text, int right, int top) {
        // Without this return an empty text would give a width of -1 and still paint a white strip
        // one pixel wide.
        if (text.empty()) return;
        // Each letter takes 3 pixels and a gap of 1, with no gap after the last. "BHL" is 11 wide,
        // so with `right` at 30 it covers columns 19 to 29, and its white ground covers 18 to 30.
        const int width = static_cast<int>(text.size()) * 4 - 1;
        const int left = right - width;
        p_.fillRect(left - 1, top - 1, width + 2, 7, Qt::white);
        int x = left;
        for (char c : text) {
            for (const TGlyph& g : kGlyphs) {
                if (g.c != c) continue;
                // The mask 4 >> col runs through 4, 2 and 1, the left, middle and right pixel of
                // the row.
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (g.rows[static_cast<size_t>(row)] & (4 >> col)) p_.fillRect(x + col, top + row, 1, 1, Qt::black);
            }
            // Moves on even when no glyph was found, so an unknown character leaves a blank cell.
            x += 4;
        }
    }
    // For figures the methods above do not cover; the caller then sets its own pens and makes both
    // passes itself.
    QPainter& Raw() { return p_; }

private:
    static QPen Pen(int pass) {
        QPen pen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3 : 1);
        // The square cap carries the rim past the ends of a line, and makes a line whose two ends
        // are equal show as a dot, as at the centre of the cross.
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    QPainter p_;
};

// An arrow head of a drag cursor: its point and the way it points.
QPolygon Head(QPoint point, int dx, int dy) {
    // The two back corners lie 4 pixels behind the point, 3 either side.
    const QPoint back(point.x() - 4 * dx, point.y() - 4 * dy);
    // Swapping dx and dy gives the sideways direction only for the four axis directions. For the
    // point (15, 1) and the direction (0, -1), back is (15, 5) and the corners are (12, 5) and
    // (18, 5).
    return QPolygon({point, back + QPoint(3 * dy, 3 * dx), back - QPoint(3 * dy, 3 * dx)});
}

// Returns the hot spot along with drawing, so a base and the point it aims with are changed
// together.
QPoint DrawBase(TCursorPainter& d, TBase base) {
    switch (base) {
    case TBase::kCross:
        d.Lines({QLine(15, 2, 15, 12), QLine(15, 18, 15, 28), QLine(2, 15, 12, 15), QLine(18, 15, 28, 15),
                 QLine(15, 15, 15, 15)});
        return kCentre;
    case TBase::kArrow:
        d.Polygon(QPolygon({kTip, QPoint(1, 17), QPoint(5, 13), QPoint(8, 20), QPoint(10, 19), QPoint(7, 12),
                            QPoint(12, 12)}),
                  Qt::black);
        return kTip;
    case TBase::kBeam:
        d.Lines({QLine(15, 6, 15, 24), QLine(12, 5, 14, 5), QLine(16, 5, 18, 5), QLine(12, 25, 14, 25),
                 QLine(16, 25, 18, 25)});
        return kCentre;
    case TBase::kLens: {
        // Three diagonals side by side make a thick handle. It starts at 18, just outside the
        // circle, whose edge on the diagonal lies near 12 + 7 * 0.71 = 17.
        d.Lines({QLine(18, 18, 27, 27), QLine(19, 18, 28, 27), QLine(18, 19, 27, 28)});
        QPainterPath lens;
        lens.addEllipse(QPointF(kLensCentre), 7, 7);
        d.Shape(lens, Qt::white);
        // The plus sign must follow the lens, whose white fill would cover it.
        d.Lines({QLine(9, 12, 15, 12), QLine(12, 9, 12, 15)});
        return kLensCentre;
    }
    case TBase::kMove:
        // The shafts end at 4 and 26, inside the heads, whose backs lie at 5 and 25. The heads
        // come after them, so their black fill hides the rims at the shaft ends.
        d.Lines({QLine(15, 4, 15, 26), QLine(4, 15, 26, 15)});
        d.Polygon(Head({15, 1}, 0, -1), Qt::black);
        d.Polygon(Head({15, 29}, 0, 1), Qt::black);
        d.Polygon(Head({1, 15}, -1, 0), Qt::black);
        d.Polygon(Head({29, 15}, 1, 0), Qt::black);
        return kCentre;
    case TBase::kMoveHz:
        d.Lines({QLine(4, 15, 26, 15), QLine(15, 12, 15, 18)});
        d.Polygon(Head({1, 15}, -1, 0), Qt::black);
        d.Polygon(Head({29, 15}, 1, 0), Qt::black);
        return kCentre;
    case TBase::kMoveVt:
        d.Lines({QLine(15, 4, 15, 26), QLine(12, 15, 18, 15)});
        d.Polygon(Head({15, 1}, 0, -1), Qt::black);
        d.Polygon(Head({15, 29}, 0, 1), Qt::black);
        return kCentre;
    }
    return kCentre;
}

// The tool's mark, in the square from (18, 18) to (29, 29).
void DrawMark(TCursorPainter& d, TMark mark) {
    switch (mark) {
    case TMark::kNone: break;
    case TMark::kLine: d.Lines({QLine(18, 29, 29, 18)}); break;
    case TMark::kParallel: d.Lines({QLine(18, 26, 26, 18), QLine(21, 29, 29, 21)}); break;
    case TMark::kFork:
        d.Lines({QLine(18, 24, 22, 24), QLine(23, 19, 23, 29), QLine(23, 19, 29, 19), QLine(23, 24, 29, 24),
                 QLine(23, 29, 29, 29)});
        break;
    case TMark::kFan:
        d.Lines({QLine(18, 29, 29, 29), QLine(18, 29, 29, 24), QLine(18, 29, 29, 18), QLine(18, 29, 23, 18)});
        break;
    case TMark::kSquare: {
        QPainterPath p;
        p.addRect(19, 19, 9, 9);
        d.Shape(p, Qt::white);
        break;
    }
    case TMark::kBox: {
        QPainterPath p;
        p.addRect(18, 21, 11, 6);
        d.Shape(p, Qt::black);
        break;
    }
    case TMark::kEllipse: {
        QPainterPath p;
        p.addEllipse(18, 20, 11, 7);
        d.Shape(p, Qt::white);
        break;
    }
    case TMark::kHorz: d.Lines({QLine(18, 25, 29, 25)}); break;
    case TMark::kVert: d.Lines({QLine(24, 18, 24, 29)}); break;
    case TMark::kZigzag: d.Polyline(QPolygon({{18, 28}, {21, 20}, {24, 26}, {27, 18}, {29, 22}})); break;
    case TMark::kEraser:
        d.Polygon(QPolygon({{17, 25}, {23, 19}, {29, 25}, {23, 31}}), Qt::white);
        // Joins the midpoints of two opposite edges, so it divides the diamond in half; drawn
        // earlier, it would vanish under the white fill.
        d.Lines({QLine(20, 22, 26, 28)});
        break;
    case TMark::kErasers:
        d.Polygon(QPolygon({{17, 19}, {23, 19}, {23, 24}, {17, 24}}), Qt::white);
        d.Polygon(QPolygon({{23, 25}, {29, 25}, {29, 30}, {23, 30}}), Qt::white);
        break;
    case TMark::kDot: {
        QPainterPath p;
        p.addEllipse(QPointF(24, 24), 2.5, 2.5);
        d.Shape(p, Qt::black);
        break;
    }
    case TMark::kTag: d.Polygon(QPolygon({{18, 21}, {26, 21}, {29, 24}, {26, 27}, {18, 27}}), Qt::white); break;
    case TMark::kArcs:
        for (int pass = 0; pass < 2; ++pass) {
            d.Raw().setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3 : 1));
            // Qt counts arc angles in sixteenths of a degree from three o'clock,
            // counter-clockwise, so 0 to 180 * 16 is the upper half. The arcs are 5 wide and start
            // 4 apart, so neighbours meet.
            for (int x : {17, 21, 25}) d.Raw().drawArc(x, 22, 5, 10, 0, 180 * 16);
        }
        break;
    case TMark::kScatter:
        // The last three lines have equal ends and show as dots, one above the slanting line and
        // two below it.
        d.Lines({QLine(18, 29, 29, 18), QLine(20, 22, 20, 22), QLine(27, 27, 27, 27), QLine(23, 29, 23, 29)});
        break;
    case TMark::kCut:
        d.Lines({QLine(21, 18, 21, 29)});
        d.Polygon(QPolygon({{24, 20}, {29, 24}, {24, 28}}), Qt::black);
        break;
    }
}

struct TCursorTable {
    // Becomes true only once the whole array is filled.
    bool loaded = false;
    std::array<QCursor, kCursorCount> cursors;
};

// Kept to the end of the process: the cursors must not outlive the
// application object in static destruction.
TCursorTable& Table() {
    static auto* table = new TCursorTable;
    return *table;
}

QCursor DrawCursor(const TCursorRow& row) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents; the fill also gives it the transparency the cursor
    // needs around the drawing.
    pixmap.fill(Qt::transparent);
    QPoint hot;
    {
        // The inner scope ends the painter before the pixmap goes to the cursor, since a pixmap
        // should not be handed on while it is being painted.
        TCursorPainter d(pixmap);
        hot = DrawBase(d, row.base);
        DrawMark(d, row.mark);
        // Letters go last, so their white ground covers what the base or mark has drawn there.
        d.Letters(row.letters, 30, 2);
    }
    return QCursor(pixmap, hot.x(), hot.y());
}

}  // namespace

// The name is a string literal, not to be freed; null for a number out of range.
const char* CursorResourceName(int number) {
    const TCursorRow* row = RowOf(number);
    return row ? row->resource : nullptr;
}

void LoadCursors() {
    TCursorTable& table = Table();
    // Further calls return at once. A call before the GUI application exists draws nothing and
    // leaves `loaded` false, so a later one can still do the work.
    if (table.loaded || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    for (const TCursorRow& row : kRows) {
        // One picture per name: numbers that share a cursor share it.
        const TCursorRow* first = &row;
        // Stops at the row itself at the latest. For row 7 it stops at row 5, whose cursor in
        // element 4 was drawn two rounds earlier and is copied to element 6; going through the
        // rows in order guarantees that the source is ready.
        for (const TCursorRow& other : kRows) {
            if (std::strcmp(other.resource, row.resource) == 0) {
                first = &other;
                break;
            }
        }
        table.cursors[static_cast<size_t>(row.number - 1)] =
            first == &row ? DrawCursor(row) : table.cursors[static_cast<size_t>(first->number - 1)];
    }
    table.loaded = true;
}

QCursor CursorByNumber(int number) {
    // Tested first, so a bad number gets the arrow without setting off the drawing.
    if (!RowOf(number)) return QCursor(Qt::ArrowCursor);
    LoadCursors();
    // Loading may have returned without drawing, for want of a GUI application.
    if (!Table().loaded) return QCursor(Qt::ArrowCursor);
    return Table().cursors[static_cast<size_t>(number - 1)];
}
