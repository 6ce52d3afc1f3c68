// clipped_texts.h — finds the texts a window shows cut off: labels, fields,
// buttons, group titles, list rows and table cells and headers whose text,
// measured with the widget's own font metrics (a label's and a check box's
// also as its style draws it, to the last pixel of ink), is wider than the
// room the widget gives it, lists a few pixels tall, and the labels of a chart view
// (axes, titles, legends) that it shows shortened with "...". Only what is shown counts
// (hidden widgets and hidden table columns do not); a list or table may
// scroll down, so its rows count, its length not, but a table's columns all
// show without scrolling sideways, and a grid of up to five rows shows them all.
#pragma once
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace clipped_texts {

inline std::string Name(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    return name.toStdString();
}

inline int TextWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// How wide the widget's style draws `text` (`flags` as the widget gives
// them, mnemonic marks included): the right edge of its ink on a strip wide
// enough for any text. The style's drawing, not the font's measure, says
// whether the last letter is whole: drawn in runs, a text can come out wider
// than it measures.
inline int InkWidth(const QWidget* w, const QString& text, int flags) {
    const QFontMetrics fm = w->fontMetrics();
    QImage strip(fm.horizontalAdvance(text) + 4 * fm.height(), fm.height() + 4, QImage::Format_RGB32);
    strip.fill(Qt::white);
    {
        QPainter painter(&strip);
        painter.setFont(w->font());
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        painter.setPen(Qt::black);
        w->style()->drawItemText(&painter, strip.rect(), (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft | Qt::AlignVCenter,
                                 palette, true, text, QPalette::WindowText);
    }
    int right = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = right; x < strip.width(); ++x)
            if (strip.pixel(x, y) != QColor(Qt::white).rgb()) right = x + 1;
    return right;
}

// The flags a widget draws a text with an underlined letter with.
inline int MnemonicFlags(const QWidget* w) {
    return w->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, w) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
}

// A button's text without its mnemonic marks.
inline QString Plain(QString text) { return text.replace("&&", "\x01").remove('&').replace("\x01", "&"); }

inline void Check(std::vector<std::string>& out, const QWidget* w, int need, int room, const QString& text) {
    if (need > room)
        out.push_back(Name(w) + " '" + text.toStdString() + "' needs " + std::to_string(need) + " px, has " +
                      std::to_string(room));
}

// How much of the widget's width its parents (and the widgets over it) leave visible.
inline int HiddenWidth(const QWidget* w) {
    const QRect seen = w->visibleRegion().boundingRect();
    return seen.isEmpty() ? 0 : std::max(0, w->width() - seen.width());
}

inline void CheckLabel(std::vector<std::string>& out, const QLabel* l) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return;
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    room.setWidth(room.width() - HiddenWidth(l));
    if (l->wordWrap()) {
        // Wrapped text needs its height, not its width.
        if (l->heightForWidth(l->width()) > l->height() + 1)
            out.push_back(Name(l) + " wraps to " + std::to_string(l->heightForWidth(l->width())) + " px, has " +
                          std::to_string(l->height()));
        return;
    }
    const int indent = std::max(0, l->indent());
    // With a buddy the "&" marks the mnemonic and is not drawn.
    const QString shown = l->buddy() ? Plain(l->text()) : l->text();
    int need = TextWidth(l->fontMetrics(), shown);
    if (!l->text().contains('\n')) need = std::max(need, InkWidth(l, l->text(), l->buddy() ? MnemonicFlags(l) : 0));
    Check(out, l, need + indent, room.width(), l->text());
    const int lines = static_cast<int>(l->text().count('\n')) + 1;
    Check(out, l, lines * l->fontMetrics().height(), room.height(), l->text() + " (height)");
}

inline void CheckLineEdit(std::vector<std::string>& out, const QLineEdit* e) {
    const QString text = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
    if (text.isEmpty()) return;
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    const int room = e->width() - HiddenWidth(e) - 2 * frame - m.left() - m.right() - 4;  // 2 px margin each side
    Check(out, e, TextWidth(e->fontMetrics(), text), room, text);
    Check(out, e, e->fontMetrics().height(), e->height() - 2 * frame, text + " (height)");
}

inline void CheckComboBox(std::vector<std::string>& out, const QComboBox* c) {
    if (c->isEditable()) {
        if (c->lineEdit()) CheckLineEdit(out, c->lineEdit());
        return;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    Check(out, c, TextWidth(c->fontMetrics(), c->currentText()), field.width(), c->currentText());
}

inline void CheckButton(std::vector<std::string>& out, const QAbstractButton* b) {
    const QString text = Plain(b->text());
    if (text.isEmpty()) return;
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        // Box or circle, its spacing, then the text.
        const int indicator = b->style()->pixelMetric(qobject_cast<const QCheckBox*>(b)
                                                          ? QStyle::PM_IndicatorWidth
                                                          : QStyle::PM_ExclusiveIndicatorWidth,
                                                      nullptr, b);
        const int spacing = b->style()->pixelMetric(qobject_cast<const QCheckBox*>(b)
                                                        ? QStyle::PM_CheckBoxLabelSpacing
                                                        : QStyle::PM_RadioButtonLabelSpacing,
                                                    nullptr, b);
        const int drawn = b->text().contains('\n') ? 0 : InkWidth(b, b->text(), MnemonicFlags(b));
        Check(out, b, indicator + spacing + std::max(TextWidth(b->fontMetrics(), text), drawn), b->width(), text);
        return;
    }
    const int frame = qobject_cast<const QPushButton*>(b) ? b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) : 2;
    int icon = 0;
    if (!b->icon().isNull()) icon = b->iconSize().width() + 4;
    Check(out, b, TextWidth(b->fontMetrics(), text) + frame + icon, b->width(), text);
}

inline void CheckGroupBox(std::vector<std::string>& out, const QGroupBox* g) {
    const QString title = Plain(g->title());
    if (title.isEmpty()) return;
    const int check = g->isCheckable() ? g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 4 : 0;
    Check(out, g, TextWidth(g->fontMetrics(), title) + check + 8, g->width(), title);
}

// A row or cell's text in a view whose room is `room` pixels.
inline void CheckCell(std::vector<std::string>& out, const QAbstractItemView* v, const QModelIndex& index, int room,
                      const std::string& where) {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    QFont font = v->font();
    if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
    int need = TextWidth(QFontMetrics(font), text) + 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    if (index.data(Qt::DecorationRole).isValid()) need += v->iconSize().width() + 4;
    if (index.data(Qt::CheckStateRole).isValid()) need += v->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    if (need > room)
        out.push_back(Name(v) + where + " '" + text.toStdString() + "' needs " + std::to_string(need) + " px, has " +
                      std::to_string(room));
}

inline void CheckTable(std::vector<std::string>& out, const QTableView* t) {
    const QAbstractItemModel* m = t->model();
    if (!m) return;
    const int rows = std::min(m->rowCount(), 500);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (t->isColumnHidden(c) || t->columnWidth(c) <= 0) continue;
        const int width = t->columnWidth(c);
        const std::string where = " column " + std::to_string(c);
        if (t->horizontalHeader()->isVisible()) {
            const QString head = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const int need = TextWidth(t->horizontalHeader()->fontMetrics(), head) +
                             2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t);
            if (!head.isEmpty() && need > width)
                out.push_back(Name(t) + where + " header '" + head.toStdString() + "' needs " +
                              std::to_string(need) + " px, has " + std::to_string(width));
        }
        for (int r = 0; r < rows; ++r)
            if (!t->isRowHidden(r)) CheckCell(out, t, m->index(r, c), width, where + " row " + std::to_string(r));
    }
    if (t->verticalHeader()->isVisible())
        for (int r = 0; r < rows; ++r) {
            const QString head = m->headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
            const int need = TextWidth(t->verticalHeader()->fontMetrics(), head) +
                             2 * t->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, t);
            if (!head.isEmpty() && need > t->verticalHeader()->width())
                out.push_back(Name(t) + " row header '" + head.toStdString() + "' needs " + std::to_string(need) +
                              " px, has " + std::to_string(t->verticalHeader()->width()));
        }
    if (rows > 0) Check(out, t, t->rowHeight(0), t->viewport()->height(), "one row (height)");
    // A grid of a few rows shows them all.
    if (rows > 0 && rows <= 5) {
        int height = 0;
        for (int r = 0; r < rows; ++r)
            if (!t->isRowHidden(r)) height += t->rowHeight(r);
        Check(out, t, height, t->viewport()->height(), "all " + QString::number(rows) + " rows (height)");
    }
    // The rows scroll; the columns are all in view.
    int columns = 0;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!t->isColumnHidden(c)) columns += t->columnWidth(c);
    Check(out, t, columns, t->viewport()->width(), "all columns");
}

inline void CheckList(std::vector<std::string>& out, const QListView* l) {
    const QAbstractItemModel* m = l->model();
    const int row_height = m && m->rowCount() > 0 ? l->sizeHintForRow(0) : l->fontMetrics().height();
    Check(out, l, row_height, l->viewport()->height(), "one row (height)");
    if (!m) return;
    const int room = l->viewport()->width();
    const int rows = std::min(m->rowCount(), 500);
    for (int r = 0; r < rows; ++r)
        if (!l->isRowHidden(r))
            CheckCell(out, l, m->index(r, l->modelColumn()), room, " row " + std::to_string(r));
}

// A chart view shortens a label that does not fit its room and ends it with "...".
inline void CheckGraphicsView(std::vector<std::string>& out, const QGraphicsView* v) {
    if (!v->scene()) return;
    for (const QGraphicsItem* item : v->scene()->items()) {
        if (!item->isVisible()) continue;
        QString text;
        if (auto* t = dynamic_cast<const QGraphicsTextItem*>(item)) text = t->toPlainText();
        else if (auto* st = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) text = st->text();
        if (text.endsWith("...") || text.endsWith(QChar(0x2026)))
            out.push_back(Name(v) + " label '" + text.toStdString() + "' shortened");
    }
}

// The sections of a header narrower than the header itself asks for its
// text (margins and sort mark included), one line each.
inline std::vector<std::string> NarrowSections(const QHeaderView* header) {
    std::vector<std::string> out;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
            out.push_back("section " + std::to_string(c) + " '" +
                          header->model()->headerData(c, header->orientation()).toString().toStdString() +
                          "' needs " + std::to_string(header->sectionSizeHint(c)) + " px, has " +
                          std::to_string(header->sectionSize(c)));
    return out;
}

// Every text of `root` and its shown children cut off, one line each.
inline std::vector<std::string> Find(const QWidget* root) {
    std::vector<std::string> out;
    std::vector<const QWidget*> widgets{root};
    for (const QWidget* w : root->findChildren<QWidget*>()) widgets.push_back(w);
    for (const QWidget* w : widgets) {
        if (!w->isVisible() || w->width() <= 0) continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) CheckLabel(out, l);
        else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (!qobject_cast<const QComboBox*>(e->parentWidget())) CheckLineEdit(out, e);
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) CheckComboBox(out, c);
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) CheckButton(out, b);
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) CheckGroupBox(out, g);
        else if (auto* t = qobject_cast<const QTableView*>(w)) CheckTable(out, t);
        else if (auto* lv = qobject_cast<const QListView*>(w)) CheckList(out, lv);
        else if (auto* gv = qobject_cast<const QGraphicsView*>(w)) CheckGraphicsView(out, gv);
    }
    return out;
}

}  // namespace clipped_texts
