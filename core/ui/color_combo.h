// color_combo.h — the colour pick list of the dialogs: a drop-down of
// the sixteen basic colours shown as swatches without names, 18 pixels high,
// all sixteen visible at once, reached by Tab or the mouse.
// Colours are Windows colour integers (0x00BBGGRR), as the settings keep them.
// A colour that is not one of the sixteen (a hand-edited or older setting)
// is shown as one more swatch at the end, so saving the dialog keeps it.
#pragma once
#include <QComboBox>

#include <array>
#include <cstdint>

class TColorCombo : public QComboBox {
    Q_OBJECT
public:
    // Black, maroon, green, olive, navy, purple, teal, grey, silver, red,
    // lime, yellow, blue, fuchsia, aqua, white.
    static const std::array<int32_t, 16>& BasicColors();

    explicit TColorCombo(QWidget* parent = nullptr);

    int32_t SelectedColor() const;
    // Selects the colour's swatch, adding the extra one when it is not basic.
    void SetSelectedColor(int32_t color);

signals:
    // The selection changed, by the user or by SetSelectedColor.
    void ColorChanged(int32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int IndexOfColor(int32_t color) const;
};
