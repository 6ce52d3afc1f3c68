// scan_formula_edit_form.h — "Edit": the trade scanner's dialog for one alert
// formula of its lists, the clause editor over the formula's clause text,
// with "Ok" and "Cancel". On "Ok" the caller takes the edited clause text
// and formula text.
#pragma once
#include <QDialog>

#include <string>

class TEditFormulaFrame;

class TEditFormulaForm : public QDialog {
    Q_OBJECT
public:
    // A condition the editor cannot read is shown as its text with what
    // cannot be read in it, and "Ok" hands it back as it came.
    TEditFormulaForm(const std::string& clause_text, const std::string& formula_text, QWidget* parent = nullptr);
    ~TEditFormulaForm() override;

    std::string ClauseText() const;
    std::string FormulaText() const;
    TEditFormulaFrame* Frame() const { return frame_; }

private:
    TEditFormulaFrame* frame_;
};

// Makes the dialog the one the scanner's formula items edit with.
void InstallScanFormulaEditor();
