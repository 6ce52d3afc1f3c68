// control_helpers.cpp — helpers for panels, buttons, fields, grids and lists.
#include "core/ui/control_helpers.h"

#include "core/text_utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Adjusts controls the dialogs already have and makes the buttons of their button rows. The panel
// helpers reach their controls through one lookup of direct children, which gives an empty list
// for a null panel, so their loops do nothing then. An OK button also gets an event filter, owned
// by the button, that starts watching the surrounding window for Return once the button shows.
// Apart from that filter nothing is kept between calls.
template <class T>
QList<T*> DirectChildren(QWidget* panel) {
    if (!panel) return {};
    return panel->findChildren<T*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

void SetPanelButtonsDown(QWidget* panel, bool down) {
    for (QToolButton* b : DirectChildren<QToolButton>(panel)) {
        // setChecked emits toggled when the state changes, so connected slots run; setDown changes
        // the state without a pressed or released signal.
        if (b->isCheckable()) b->setChecked(down);
        else b->setDown(down);
    }
}

void PressAllPanelButtons(QWidget* panel) { SetPanelButtonsDown(panel, true); }
void ReleaseAllPanelButtons(QWidget* panel) { SetPanelButtonsDown(panel, false); }

void DisablePanelButtons(QWidget* panel) {
    for (QToolButton* b : DirectChildren<QToolButton>(panel)) b->setEnabled(false);
}

void LimitNumericField(int maximum, QSpinBox* field) {
    if (!field) return;
    // Read first, because the steps below overwrite it. With a range of 0 to 100, a value of 80
    // and a maximum of 50, the field goes to 0, the range shrinks, and min(80, 50) sets 50; a
    // value of 30 comes back as 30. Slots on valueChanged can see the passing minimum.
    const int value = field->value();
    if (maximum < field->maximum()) {
        field->setValue(field->minimum());
        field->setMaximum(maximum);
    }
    field->setValue(std::min(value, maximum));
}

void LimitNumericField(double maximum, QDoubleSpinBox* field) {
    // A NaN maximum limits nothing: the field stays as it is.
    if (!field || std::isnan(maximum)) return;
    const double value = field->value();
    if (maximum < field->maximum()) {
        field->setValue(field->minimum());
        field->setMaximum(maximum);
    }
    field->setValue(std::min(value, maximum));
}

void FitGridColumn(QTableView* grid, int column) {
    if (!grid || !grid->model() || column < 0 || column >= grid->model()->columnCount()) return;
    QHeaderView* header = grid->horizontalHeader();
    // A grid 400 wide with a 16 pixel scroll bar, no row header and two other visible columns of
    // 100 leaves 400 - 16 - 4 - 101 - 101 = 178.
    int width = grid->width() - GetScrollBarWidth() - 4;
    if (!grid->verticalHeader()->isHidden()) width -= grid->verticalHeader()->width() + 1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (c != column && !grid->isColumnHidden(c)) width -= header->sectionSize(c) + 1;
    grid->setColumnWidth(column, std::max(0, width));
}

int GetScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int GetCaptionHeight() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

int GetCaptionFontHeight() {
    return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).height();
}

void CheckRatioBoxes(QWidget* panel, const std::vector<double>& ratios) {
    for (QCheckBox* box : DirectChildren<QCheckBox>(panel)) {
        box->setChecked(false);
        double value = 0;
        try {
            value = StrToFloatAnySep(box->text().toStdString());
        } catch (...) {
            continue;  // a caption that is no number stays unchecked
        }
        // A caption of 0.618 matches a ratio of 0.6180339, while 0.62 does not.
        for (double r : ratios)
            if (std::fabs(value - r) < 0.001) box->setChecked(true);
    }
}

void SortIntervalCombo(QComboBox* combo) {
    if (!combo) return;
    const QString current = combo->currentText();
    std::vector<QString> items;
    for (int i = 0; i < combo->count(); ++i) {
        const QString t = combo->itemText(i);
        // The first spelling met is the one kept. The scan is quadratic in the number of items.
        const bool seen = std::any_of(items.begin(), items.end(),
                                      [&](const QString& s) { return s.compare(t, Qt::CaseInsensitive) == 0; });
        if (!seen) items.push_back(t);
    }
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return CompareIntervals(a.toStdString(), b.toStdString()) < 0;
    });
    combo->clear();
    for (const QString& t : items) combo->addItem(t);
    // The search ignores case because the selected item may have been a dropped repeat: with
    // "Daily" kept and "daily" selected, "Daily" is selected again. Text typed into an editable
    // list that matches no item is put back as typed.
    const int at = combo->findText(current, Qt::MatchFixedString);
    if (at >= 0) combo->setCurrentIndex(at);
    else if (combo->isEditable()) combo->setEditText(current);
}

namespace {

// Return that no control of the window took presses its OK. A dialog does
// that itself for its default button; a tool window does not, and an
// editable drop-down list keeps Return for itself: both are watched here,
// from the OK button's first showing in its window.
class TReturnPressesOk : public QObject {
public:
    // As a child of the button the filter ends with it, so ok_ stays valid for the filter's whole
    // life.
    explicit TReturnPressesOk(QPushButton* ok) : QObject(ok), ok_(ok) { ok->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == ok_) {
            if (event->type() == QEvent::Show) Watch();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Return with Ctrl, Shift or Alt is left to others; the keypad flag is ignored because the
        // keypad's Enter carries it.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        // An open list takes its Return.
        if (QApplication::activePopupWidget()) return false;
        if (!ok_->isVisible() || !ok_->isEnabled()) return false;
        // A slot of the click may close the window, so no member is touched after this call.
        ok_->click();
        return true;
    }

private:
    // The window is looked up at showing, when the button has its final place. Installing the same
    // filter again at a later showing only moves it to the front, so a key is not handled twice.
    // Editable lists added in between are picked up at the next showing.
    void Watch() {
        QWidget* window = ok_->window();
        if (!qobject_cast<QDialog*>(window)) window->installEventFilter(this);
        for (QComboBox* list : window->findChildren<QComboBox*>())
            if (list->isEditable()) list->installEventFilter(this);
    }
    QPushButton* ok_;
};

}  // namespace

bool IsOkButtonText(const QString& text) {
    QString plain = text;
    plain.remove('&');
    return plain.trimmed().compare("OK", Qt::CaseInsensitive) == 0;
}

QPushButton* MakeDialogButton(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // No button becomes the default by taking the focus; OK is the default
    // from the start, so Return in any field of the dialog presses it.
    b->setAutoDefault(false);
    if (IsOkButtonText(b->text())) {
        b->setDefault(true);
        new TReturnPressesOk(b);
    }
    return b;
}

void ShowTakingKeyboard(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}
