// ratios_setup.h — the panel on which a tool dialog edits a ratio or count
// set: rows of an enabled check box, one or more value fields, a thin/thick
// toggle and a colour, laid out in columns, with optional "All" and "None"
// buttons. The rows come from and go back to one section of QvDesk.Ini
// (LoadFromIni, SaveToIni) or a set file (LoadFromFile, SaveToFile); a dialog
// reads the values back only through those, never from the fields.
//
// Every setter that changes the panel's shape rebuilds all rows at once and
// loses what was typed, so a dialog sets the shape first and loads after.
#pragma once
#include "tools/ratio_panel_layout.h"
#include "tools/ratio_rows.h"

#include "core/ui/number_field.h"

#include <QFrame>
#include <QPixmap>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TColorCombo;

// Four 13 by 13 images side by side on white: a 1-pixel line (up), the same
// greyed (disabled), and a 3-pixel line twice (down).
QPixmap MakeWidthGlyph();

// The line-width toggle of one row: a flat button that stays down for the
// thick line. It is not a control itself; it owns its button.
class TQVWidthControl {
public:
    TQVWidthControl(QWidget* parent, int row_number);
    ~TQVWidthControl();
    TQVWidthControl(const TQVWidthControl&) = delete;
    TQVWidthControl& operator=(const TQVWidthControl&) = delete;

    int Width() const;           // 3 while down, else 1
    void SetWidth(int width);    // down exactly for 3
    QToolButton* Button() const { return button_; }

private:
    QToolButton* button_;
};

class TQVRatiosSetup : public QFrame {
    Q_OBJECT
public:
    explicit TQVRatiosSetup(QWidget* parent = nullptr);
    ~TQVRatiosSetup() override;

    // ---- shape ----
    bool HasColorControl() const { return shape_.has_color; }
    void SetHasColorControl(bool on);
    bool HasWidthControl() const { return shape_.has_width; }
    void SetHasWidthControl(bool on);
    int RatioCount() const { return shape_.ratio_count; }
    void SetRatioCount(int count);      // rounded up to whole columns for 1 to 3 columns
    int ColumnCount() const { return shape_.column_count; }
    void SetColumnCount(int count);     // at least 1; rounds the rows up to whole columns
    int ColumnSpace() const { return shape_.column_space; }
    void SetColumnSpace(int pixels);    // negative values are ignored
    int EditWidth() const { return shape_.edit_width; }
    void SetEditWidth(int pixels);
    int EditCount() const { return shape_.edit_count; }
    void SetEditCount(int count);       // at least 1
    int TopMargin() const { return shape_.top_margin; }
    void SetTopMargin(int pixels);
    int SideMargin() const { return shape_.side_margin; }
    void SetSideMargin(int pixels);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool on);
    bool HasAllNoneButtons() const { return shape_.has_all_none; }
    void SetHasAllNoneButtons(bool on);
    // 0: whole numbers; above 0: signed decimals with this many decimals.
    int DecimalDigits() const { return decimal_digits_; }
    void SetDecimalDigits(int digits);

    // ---- values that do not change the shape ----
    std::string IniSection;
    double MinValue = 0;  // carried for the dialogs; the fields do not enforce them
    double MaxValue = 0;
    int32_t DefaultColor = 0;
    int DefaultWidth = 1;
    // The rows are a count set's: LoadFromIni reads them as the count tools
    // do (TQvDeskIni::ReadCountRow), so the panel shows what the tool draws.
    bool CountRows = false;

    // ---- events ----
    std::function<void(TQVRatiosSetup*)> OnChange;  // a check box or value field changed
    std::function<void(pugi::xml_node root)> OnSave;  // after the rows were written to a set file
    std::function<void(pugi::xml_node set)> OnLoad;   // after the rows were read from a set file

    // ---- rows ----
    void LoadFromIni();
    // Whether the last LoadFromIni found row `row` (0-based) missing or
    // damaged in the file: a dialog that knows its tool's reading of the
    // rows shows that reading there.
    bool RowUnread(int row) const {
        return row >= 0 && static_cast<size_t>(row) < unread_rows_.size() && unread_rows_[static_cast<size_t>(row)];
    }
    void SaveToIni();
    void SaveToFile(const std::string& path);
    // True when the file was read; a missing or unreadable one changes nothing.
    bool LoadFromFile(const std::string& path);
    void SelectAll();
    void SelectNone();
    // For each field column in turn and each row from `first` to `last`
    // (0-based, inclusive): the first checked row whose value exceeds `limit`
    // beeps, takes the focus and gives false.
    bool CheckMaximum(int first, int last, double limit);

    // Every field of every row holds a number (a whole-number field one that
    // CountOfText takes): else the first one that does not (blank, a lone
    // sign or point) is named in a message and takes the focus, its tab page
    // brought forward, and false. The dialogs ask before they write the
    // rows, so a row is never stored in a form its reader refuses.
    bool CheckEntries();

    // Replaces the message beep (tests count it).
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // The row controls, for tests and the dialogs' layout.
    QCheckBox* CheckBox(int row) const { return checks_.at(static_cast<size_t>(row)); }
    TNumberField* Field(int row, int field = 0) const;
    TQVWidthControl* WidthControl(int row) const;
    TColorCombo* ColorCombo(int row) const;
    QPushButton* AllButton() const { return all_; }
    QPushButton* NoneButton() const { return none_; }

    void WriteKind(pugi::xml_node element) const;
    std::string ReadKind(const pugi::xml_node& element) const;

signals:
    void Changed();

protected:
    virtual int ButtonWidth() const { return 40; }
    virtual int ButtonsWidth() const;
    virtual int ButtonsTop() const;
    virtual void PlaceButtons();
    virtual void DoChange();

    TRatioPanelShape Shape() const;
    // Lays out the rows and buttons and sizes the panel.
    void Relayout();

private:
    // Sets one value of the shape and rebuilds the rows.
    void Reshape(int& field, int value);
    void Reshape(bool& field, bool value);
    void RebuildRows();
    void FreeRows();
    TRatioRowsShape RowsShape() const;
    std::vector<TRatioRowState> RowsState() const;
    void ApplyRows(const std::vector<TRatioRowState>& rows);

    TRatioPanelShape shape_;  // its buttons_width is Shape()'s to fill
    bool auto_size_ = true;
    int decimal_digits_ = 0;

    std::vector<QCheckBox*> checks_;
    std::vector<std::vector<TNumberField*>> fields_;  // [field][row]
    std::vector<QLabel*> crosses_;
    std::vector<std::unique_ptr<TQVWidthControl>> widths_;
    std::vector<TColorCombo*> colors_;
    std::vector<bool> unread_rows_;  // of the last LoadFromIni
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    std::function<void()> beep_;
};
