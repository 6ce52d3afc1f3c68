// font_dialog.h — the program's font dialog: family, style, size and the
// effects (strike-out, underline, colour), with a sample drawn as chosen.
// Every command that lets the user choose a font opens this one, so a
// colour, an underline or a strike-out can always be chosen and is kept
// wherever the font is stored. Colours are Windows colour integers
// (0x00BBGGRR), as the settings and the drawn objects keep them.
#pragma once
#include <QDialog>
#include <QFont>

#include <cstdint>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QSpinBox;
class TColorCombo;

// A font with its colour.
struct TFontChoice {
    QFont font;
    int32_t color = 0;
};

class TFontDialog : public QDialog {
    Q_OBJECT
public:
    // Starts from `start`; sizes are limited to `min_size` through `max_size` points.
    TFontDialog(const TFontChoice& start, QWidget* parent = nullptr, int min_size = 1, int max_size = 72);

    // The font and colour as chosen in the controls.
    TFontChoice Choice() const;

private:
    void UpdateSample();

    QFontComboBox* family_;
    QSpinBox* size_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* strike_out_;
    QCheckBox* underline_;
    TColorCombo* color_;
    QLabel* sample_;
};

// Shows the dialog modally over `parent`; OK puts the choice into `choice`
// and gives true, Cancel leaves it as it was.
bool ChooseFont(TFontChoice& choice, QWidget* parent, int min_size = 1, int max_size = 72);
