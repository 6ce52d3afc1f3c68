// color_combo.cpp — see color_combo.h.
#include "core/ui/color_combo.h"

#include "core/ui/ini_controls.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

constexpr int kColorRole = Qt::UserRole;
constexpr int kBasicCount = 16;

QColor ColorOfIndex(const QModelIndex& index) {
    return ColorFromWindows(index.data(kColorRole).toInt());
}

// A swatch with a dark outline inset in a cell.
void PaintSwatch(QPainter& p, const QRect& cell, const QColor& color) {
    const QRect r = cell.adjusted(3, 2, -3, -2);
    p.fillRect(r, color);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Draws each entry of the drop-down as its swatch alone.
class TSwatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
        else p->fillRect(option.rect, option.palette.base());
        PaintSwatch(*p, option.rect, ColorOfIndex(index));
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 16};
    }
};

}  // namespace

const std::array<int32_t, 16>& TColorCombo::BasicColors() {
    static const std::array<int32_t, 16> colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
        0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    return colors;
}

TColorCombo::TColorCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new TSwatchDelegate(this));
    for (int32_t color : BasicColors()) addItem(QString(), color);
    setMaxVisibleItems(kBasicCount);
    setFixedHeight(18);
    // Reached by Tab like every other field, so a dialog of colours can be
    // worked from the keyboard: Up and Down step the colour, F4 or Alt+Down
    // opens the list, Return takes the colour chosen in it.
    setFocusPolicy(Qt::StrongFocus);
    setCurrentIndex(0);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { emit ColorChanged(SelectedColor()); });
}

int32_t TColorCombo::SelectedColor() const { return currentIndex() < 0 ? 0 : currentData(kColorRole).toInt(); }

int TColorCombo::IndexOfColor(int32_t color) const {
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kColorRole).toInt() == color) return i;
    return -1;
}

void TColorCombo::SetSelectedColor(int32_t color) {
    int index = IndexOfColor(color);
    if (index < 0) {
        // One extra swatch at most: it holds the last colour set that is
        // not basic.
        if (count() > kBasicCount) {
            setItemData(kBasicCount, color, kColorRole);
            index = kBasicCount;
            if (currentIndex() == index) {
                update();
                emit ColorChanged(color);
                return;
            }
        } else {
            addItem(QString(), color);
            index = kBasicCount;
        }
    }
    setCurrentIndex(index);
}

void TColorCombo::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) PaintSwatch(p, field.adjusted(0, 1, 0, -1), ColorFromWindows(SelectedColor()));
}
