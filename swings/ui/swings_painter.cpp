// swings_painter.cpp — replaying the swings' strokes on a canvas.
#include "swings/ui/swings_painter.h"

#include "chart/ui/canvas.h"
#include "swings/swings_manager.h"

#include <QColor>

namespace {

// Replays the stroke list a swings manager lays out onto a canvas, in list order, since each line
// starts where the previous move or line ended. Stroke colours hold red in the low byte, so
// 0x0000FF is pure red. The pen and font changed on the way are restored by a scope object.
QColor FromBgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Puts the canvas pen and font back however the drawing ends.
class TCanvasStateScope {
public:
    explicit TCanvasStateScope(TCanvas& canvas) : canvas_(canvas), pen_(canvas.pen), font_(canvas.font) {}
    ~TCanvasStateScope() {
        canvas_.pen = pen_;
        canvas_.font = font_;
    }
    TCanvasStateScope(const TCanvasStateScope&) = delete;
    TCanvasStateScope& operator=(const TCanvasStateScope&) = delete;

private:
    TCanvas& canvas_;
    QPen pen_;
    QFont font_;
};

}  // namespace

void PaintSwings(TCanvas& canvas, TSwingsManager& manager, int wave_kind, int offset) {
    const TSwingsLayout strokes = manager.Layout(wave_kind, offset);
    if (strokes.empty()) return;
    TCanvasStateScope keep(canvas);
    canvas.font.setPointSize(10);
    canvas.font.setBold(true);
    // Measured after the font is set, because label offsets count in heights of this font.
    const int text_height = canvas.TextHeight("Xg");
    for (const TSwingStroke& s : strokes) {
        switch (s.kind) {
            case TSwingStroke::kMove:
                canvas.MoveTo(s.x, s.y);
                break;
            case TSwingStroke::kLine:
                canvas.pen = QPen(FromBgr(s.color), s.width, Qt::SolidLine);
                canvas.LineTo(s.x, s.y);
                break;
            case TSwingStroke::kLabel:
                // With y 100, a text height of 16 and an offset of 1, the label goes to y 116.
                canvas.TextOut(s.x, s.y + s.height_offset * text_height, QString::fromStdString(s.text));
                break;
        }
    }
}
