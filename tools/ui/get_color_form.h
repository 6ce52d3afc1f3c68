// get_color_form.h — the "Color" prompt: one colour button whose palette and
// "&More..." choose a colour, with OK and Cancel. The chart window shows it
// (through ObjectColorPrompt, installed by InstallObjectColorPrompt) with a
// drawn object's colour and recolours the object on OK.
#pragma once
#include <QDialog>

#include <cstdint>
#include <optional>

class TWin95ColorButton;

class TGetColorForm : public QDialog {
    Q_OBJECT

public:
    explicit TGetColorForm(QWidget* parent = nullptr);
    int32_t GetColor() const;
    void SetColor(int32_t color);
    TWin95ColorButton* ColorButton() const { return color_button_; }

private:
    TWin95ColorButton* color_button_ = nullptr;
};

// Shows the prompt modally over `owner` at `color`; the chosen colour on OK.
std::optional<int32_t> RunGetColorForm(QWidget* owner, int32_t color);

// Fills the chart window's colour prompt with this form.
void InstallObjectColorPrompt();
