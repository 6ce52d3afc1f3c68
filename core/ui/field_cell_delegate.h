// field_cell_delegate.h — the one delegate of the grids whose cells are
// typed into a number field, a spin box of it or a date field (the years and
// dates of the daylight-saving crossovers, the points of the matrix cycles).
// A cell is given by Enter, Tab or a click elsewhere; a text its field
// refuses is told once, naming the field, and the editor stays open on what
// was typed, with the keyboard, so that the user mends it or drops the edit
// with Esc. The cell keeps what it held until a text is taken.
#pragma once
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

class QAbstractItemView;

class TFieldCellDelegate : public QStyledItemDelegate {
public:
    // Serves the cells of `view`, which owns it.
    explicit TFieldCellDelegate(QAbstractItemView* view);

    // Writes what the editor holds into the cell (WriteCell), unless its
    // field refuses it: then the cell keeps its value and the refusal is
    // told, once for each text.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const final;

protected:
    // Why the editor's text is no value of its cell (empty when it is one):
    // by default the field's own reading. A grid with a rule of its own (a
    // blank cell kept blank) says so here.
    virtual QString CellProblem(QWidget* editor) const;
    // Writes the value of an editor whose text CellProblem took.
    virtual void WriteCell(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const;

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // True when the editor's text is refused; the refusal is told unless
    // this text of this editor was told already.
    bool Refuse(QWidget* editor) const;
    // The editor, with the keyboard and its text selected, on the next turn
    // (after the focus change under way), when it is still open and refused.
    void KeepKeyboard(QWidget* editor) const;

    QWidget* viewport_;
    mutable QPointer<QWidget> told_editor_;
    mutable QString told_text_;
};
