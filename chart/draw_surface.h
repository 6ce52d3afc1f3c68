// draw_surface.h — what a drawn object draws on: a pen with a position
// (move-to, line-to), rectangles, text with its own colour, and the scaling
// of screen pixels to the target's resolution. The chart pane's canvas (on
// screen or on a printer page) and the pane's exclusive-or figures both
// implement it, so an object has one drawing routine for its paint and for
// the rubber band a tool drags. Colours are 0x00BBGGRR integers.
#pragma once
#include <cstdint>
#include <string>

// Pen style ordinals as stored: 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 clear, 6 inside frame.
inline constexpr int kPenSolid = 0;
inline constexpr int kPenClear = 5;

class TDrawSurface {
public:
    virtual ~TDrawSurface() = default;

    // n pixels of the screen in the target's resolution (a printer page has more).
    virtual int Scaled(int n) const = 0;

    // The pen; PushPen keeps the whole pen (colour, style, width) for PopPen.
    // Its width is in screen pixels; the target draws it at its own resolution.
    virtual void PushPen() = 0;
    virtual void PopPen() = 0;
    virtual void SetPenColor(int32_t color) = 0;
    virtual void SetPenStyle(int style) = 0;
    virtual void SetPenWidth(int width) = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line in the pen from the pen's position, both ends drawn; the pen moves there.
    virtual void LineTo(int x, int y) = 0;
    // The outline of the rectangle with these corners, in either order.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;

    // Text in the font colour with its top-left corner at (x, y).
    virtual void PushFontColor() = 0;
    virtual void PopFontColor() = 0;
    virtual void SetFontColor(int32_t color) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) const = 0;
};

// Keeps the pen (or the font colour) for the life of a scope, so a failed
// drawing restores it too.
template <void (TDrawSurface::*Push)(), void (TDrawSurface::*Pop)()>
class TSurfaceStateScope {
public:
    explicit TSurfaceStateScope(TDrawSurface& s) : s_(s) { (s_.*Push)(); }
    ~TSurfaceStateScope() { (s_.*Pop)(); }
    TSurfaceStateScope(const TSurfaceStateScope&) = delete;
    TSurfaceStateScope& operator=(const TSurfaceStateScope&) = delete;

private:
    TDrawSurface& s_;
};
using TPenScope = TSurfaceStateScope<&TDrawSurface::PushPen, &TDrawSurface::PopPen>;
using TFontColorScope = TSurfaceStateScope<&TDrawSurface::PushFontColor, &TDrawSurface::PopFontColor>;
