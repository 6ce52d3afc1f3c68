// field_cell_delegate.cpp — see field_cell_delegate.h.
#include "core/ui/field_cell_delegate.h"

#include "core/prompt.h"
#include "core/ui/number_field.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

QString EditorText(const QWidget* editor) {
    if (auto* e = qobject_cast<const QLineEdit*>(editor)) return e->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(editor)) return s->text();
    return {};
}

bool GivesTheCell(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return true;
        default: return false;
    }
}

// Whether the focus has gone to a widget of the editor's own (its calendar popup).
bool FocusStaysIn(const QWidget* editor) {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor) return true;
    return false;
}

}  // namespace

TFieldCellDelegate::TFieldCellDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), viewport_(view->viewport()) {
    // A click on another cell while a refused text waits is held back, so
    // that the grid neither moves on nor closes the editor.
    viewport_->installEventFilter(this);
}

QString TFieldCellDelegate::CellProblem(QWidget* editor) const { return NumberFieldProblem(editor); }

void TFieldCellDelegate::WriteCell(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TFieldCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (Refuse(editor)) return;
    WriteCell(editor, model, index);
}

bool TFieldCellDelegate::Refuse(QWidget* editor) const {
    const QString problem = CellProblem(editor);
    if (problem.isEmpty()) return false;
    const QString text = EditorText(editor);
    if (told_editor_ != editor || told_text_ != text) {
        told_editor_ = editor;
        told_text_ = text;
        CurrentPrompt().ShowMessage(problem.toStdString(), "");
    }
    return true;
}

void TFieldCellDelegate::KeepKeyboard(QWidget* editor) const {
    QTimer::singleShot(0, editor, [this, editor] {
        if (!editor->isVisible() || CellProblem(editor).isEmpty()) return;
        editor->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(editor)) s->selectAll();
    });
}

bool TFieldCellDelegate::eventFilter(QObject* object, QEvent* event) {
    // (The viewport is known by its address alone: while the grid goes, it
    // may still send events, and no call may be made on it.)
    if (object == viewport_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                QWidget* waiting = told_editor_;
                return waiting && waiting->isVisible() && !CellProblem(waiting).isEmpty();
            }
            default: return false;
        }
    }
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress && GivesTheCell(static_cast<QKeyEvent*>(event))) {
        if (Refuse(editor)) {
            KeepKeyboard(editor);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !FocusStaysIn(editor)) {
        if (!CellProblem(editor).isEmpty()) {
            // Another window coming forward (a message, a menu, another
            // program) leaves the edit as it is; the user's own move away
            // is told and the editor takes the keyboard back.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
                Refuse(editor);
                KeepKeyboard(editor);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
