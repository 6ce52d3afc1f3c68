// xor_surface.h — a drawing surface over a pane's exclusive-or figures: the
// lines and rectangles an object draws become figures XOR-ed with the pane's
// picture in the pen colour, so drawing the same shape twice removes it.
// Text is not drawn there; the pen keeps its width at one pixel.
#pragma once
#include "chart/draw_surface.h"

#include <vector>

class TXorFigures;

class TXorSurface : public TDrawSurface {
public:
    explicit TXorSurface(TXorFigures& figures) : figures_(figures) {}

    int Scaled(int n) const override { return n; }
    void PushPen() override;
    void PopPen() override;
    void SetPenColor(int32_t color) override { pen_.color = color; }
    void SetPenStyle(int style) override { pen_.style = style; }
    void SetPenWidth(int) override {}
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void PushFontColor() override {}
    void PopFontColor() override {}
    void SetFontColor(int32_t) override {}
    void TextOut(int, int, const std::string&) override {}
    int TextHeight(const std::string&) const override { return 0; }

private:
    struct TPen {
        int32_t color = 0;
        int style = kPenSolid;
    };
    TXorFigures& figures_;
    TPen pen_;
    std::vector<TPen> saved_;
    int x_ = 0, y_ = 0;
    bool placed_ = true;  // false after a move to a pixel that was refused
};
