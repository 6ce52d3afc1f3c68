// font_surface.h — what the drawn objects that carry text ask of a drawing
// surface beyond the pen: their own font, the chart pane's bar-label font,
// text widths in the target's font metrics and the target's pixels per inch.
// A surface that cannot show text (the exclusive-or figures) does not offer
// it, and the text objects then draw no text.
#pragma once
#include <cstdint>
#include <string>

// A font as drawn objects keep and store it.
struct TTextFont {
    std::string Name = "Arial";
    int32_t Size = 12;  // points; a negative size counts as its magnitude
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int32_t Color = 0;  // 0x00BBGGRR
};

class TFontSurface {
public:
    virtual ~TFontSurface() = default;
    // PushFont keeps the whole font for PopFont (the font colour has its own scope).
    virtual void PushFont() = 0;
    virtual void PopFont() = 0;
    virtual void SetFont(const TTextFont& font) = 0;
    // The chart pane's bar-label font, and its colour as the font colour.
    virtual void UseBarLabelFont() = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    // Vertical pixels per inch of the target (a printer page has more).
    virtual int PixelsPerInch() const = 0;
    // The target is a printer page (labels then ask the view for no margins).
    virtual bool IsPrinter() const = 0;
};

// Keeps the font for the life of a scope, so a failed drawing restores it too.
class TFontScope {
public:
    explicit TFontScope(TFontSurface& s) : s_(s) { s_.PushFont(); }
    ~TFontScope() { s_.PopFont(); }
    TFontScope(const TFontScope&) = delete;
    TFontScope& operator=(const TFontScope&) = delete;

private:
    TFontSurface& s_;
};
