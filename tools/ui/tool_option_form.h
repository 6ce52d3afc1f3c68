// tool_option_form.h — what every option dialog of the drawing tools shares:
// the "OK", "Cancel" and "Help" buttons under a body of controls. OK first
// asks Validate (a refusal keeps the dialog open and writes nothing), then
// SaveControls writes the dialog's section and its panels' rows; Cancel and
// the window's close button write nothing. "Help" opens the dialog's help
// context through the help handler (the program's help file by default).
#pragma once
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class TCountsList;
class TRatioList;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QSpinBox;
class QVBoxLayout;
class TQVRatiosSetup;
class TQVRatiosWithSetsSetup;
class TWin95ColorButton;

// Replaces what "Help" does with a context number (tests record it; an empty
// handler brings back the help file).
void SetToolDialogHelpHandler(std::function<void(int context)> handler);
void ShowToolDialogHelp(int context);

class TToolOptionForm : public QDialog {
    Q_OBJECT
public:
    TToolOptionForm(const QString& caption, int help_context, QWidget* parent);

    int HelpContext() const { return help_context_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* HelpButton() const { return help_; }

    // The OK button's work, for callers that drive the dialog without showing it.
    void OkClick();

protected:
    // The body the controls go into, above the button row.
    QVBoxLayout* Body() const { return body_; }
    void SetHelpContext(int context) { help_context_ = context; }
    virtual bool Validate() { return true; }
    // Every number field of the dialog holds a number of its own (the one
    // check every dialog makes, CheckNumberFields), those on tab pages not
    // showing too; a field hidden itself is left out. Asked before anything
    // is written, to the section or to a set file.
    bool CheckPanelEntries();
    virtual void SaveControls() = 0;
    // Shown at least as wide as its title.
    void showEvent(QShowEvent* event) override;

    // ---- small builders; every control is named for the tests ----
    QCheckBox* AddCheck(QBoxLayout* into, const char* caption, const char* name, bool checked);
    QRadioButton* AddRadio(QBoxLayout* into, const char* caption, const char* name, bool checked);
    QSpinBox* AddSpin(QBoxLayout* into, const char* caption, const char* name, int minimum, int maximum, int value);
    TWin95ColorButton* AddColor(QBoxLayout* into, const char* caption, int32_t color);
    // A group box with a vertical (or horizontal) layout inside, added to `into`.
    QGroupBox* AddGroup(QBoxLayout* into, const char* caption, const char* name, bool horizontal = false);
    QBoxLayout* GroupLayout(QGroupBox* group) const;

private:
    int help_context_;
    QVBoxLayout* body_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
};

// The ratio panels as the tool dialogs use them: `rows` rows in `columns`
// columns with three decimals (or `decimals`), "All"/"None", width and
// colour unless told otherwise, bound to `section`, rows loaded.
// The row a section does not hold yet shows instead: its check state and
// field texts; false leaves the panel's own empty row.
using TRowDefaults = std::function<bool(int row, bool& enabled, std::vector<std::string>& values)>;
// The built-in rows of a ratio or count set, in the panel's decimals.
TRowDefaults RowsOf(const TRatioList& list, int decimals);
TRowDefaults RowsOf(const TCountsList& list);

struct TPanelShape {
    const char* section;
    int rows;
    int columns;
    int decimals = 3;
    int edits = 1;
    bool width = true;
    bool color = true;
    bool all_none = true;
    // Rows missing from the section show these, so OK on a new section keeps
    // the rows the tool would have drawn from it.
    TRowDefaults defaults = {};
};
void ShapeRatioPanel(TQVRatiosSetup& panel, const TPanelShape& shape);
// The same for a panel with named sets of extension `extension`, its set name
// then `current_set`.
void ShapeSetsPanel(TQVRatiosWithSetsSetup& panel, const TPanelShape& shape, const char* extension,
                    const std::string& current_set);
