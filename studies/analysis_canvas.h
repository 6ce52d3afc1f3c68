// analysis_canvas.h — what a chart analysis paints with: a pen (colour,
// style, width) with a position, a brush, a font with its colour, filled
// rectangles and text. The analyses are model code; the panes hand them an
// implementation over their own painter (screen or printer page), and tests
// hand them a recording one. Colours are stored colour values 0x00BBGGRR and
// pen styles the stored ordinals 0 solid .. 5 clear; the implementation
// converts them when it draws.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int32_t kBgrBlack = 0x000000;
inline constexpr int32_t kBgrMaroon = 0x000080;
inline constexpr int32_t kBgrGreen = 0x008000;
inline constexpr int32_t kBgrNavy = 0x800000;
inline constexpr int32_t kBgrGray = 0x808080;
inline constexpr int32_t kBgrSilver = 0xC0C0C0;
inline constexpr int32_t kBgrRed = 0x0000FF;
inline constexpr int32_t kBgrLime = 0x00FF00;
inline constexpr int32_t kBgrBlue = 0xFF0000;
inline constexpr int32_t kBgrFuchsia = 0xFF00FF;
inline constexpr int32_t kBgrAqua = 0xFFFF00;
inline constexpr int32_t kBgrWhite = 0xFFFFFF;

inline constexpr int kAnalysisPenSolid = 0;
inline constexpr int kAnalysisPenDot = 2;
inline constexpr int kAnalysisPenClear = 5;

class TAnalysisCanvas {
public:
    virtual ~TAnalysisCanvas() = default;

    // ---- pen ----
    virtual int32_t PenColor() const = 0;
    virtual int PenStyle() const = 0;
    virtual int PenWidth() const = 0;
    virtual void SetPen(int32_t color, int style, int width) = 0;
    virtual void SetPenStyle(int style) = 0;
    virtual void SetPenColor(int32_t color) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line from the pen's position, both ends drawn; the pen moves there.
    virtual void LineTo(int x, int y) = 0;

    // ---- brush ----
    virtual int32_t BrushColor() const = 0;
    virtual bool BrushSolid() const = 0;
    virtual void SetBrush(int32_t color, bool solid) = 0;
    // Filled with the brush, outlined with the pen, right and bottom edges excluded.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;

    // ---- font and text ----
    virtual std::string FontName() const = 0;
    virtual int FontSize() const = 0;
    virtual int32_t FontColor() const = 0;
    virtual void SetFont(const std::string& name, int size) = 0;
    virtual void SetFontColor(int32_t color) = 0;
    // Text with its top-left corner at (x, y), on the brush unless it is clear.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;

    // ---- device ----
    // Pixels per inch of the surface (screen or printer page).
    virtual int PixelsPerInchX() const { return 96; }
    virtual int PixelsPerInchY() const { return 96; }
};

// Keeps the pen's colour, style and width for the life of a scope, so a
// failed drawing restores it too.
class TAnalysisPenScope {
public:
    explicit TAnalysisPenScope(TAnalysisCanvas& c)
        : c_(c), color_(c.PenColor()), style_(c.PenStyle()), width_(c.PenWidth()) {}
    ~TAnalysisPenScope() { c_.SetPen(color_, style_, width_); }
    TAnalysisPenScope(const TAnalysisPenScope&) = delete;
    TAnalysisPenScope& operator=(const TAnalysisPenScope&) = delete;

private:
    TAnalysisCanvas& c_;
    int32_t color_;
    int style_, width_;
};
