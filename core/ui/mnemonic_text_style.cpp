// mnemonic_text_style.cpp — see mnemonic_text_style.h.
#include "core/ui/mnemonic_text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QtMath>

#include <algorithm>

QString MnemonicFreeText(const QString& text, int& at) {
    QString out;
    out.reserve(text.size());
    at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && at < 0) at = static_cast<int>(out.size());
        } else if (text[i] == '&') {
            continue;  // a mark at the very end marks nothing
        }
        out += text[i];
    }
    return out;
}

TMnemonicTextStyle::TMnemonicTextStyle() = default;

void TMnemonicTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                                      bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    // Only a one-line text whose letter is shown underlined is drawn here.
    if (!(flags & Qt::TextShowMnemonic) || (flags & Qt::TextHideMnemonic) || !text.contains('&') ||
        text.contains('\n') || !proxy()->styleHint(SH_UnderlineShortcut)) {
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
        return;
    }
    int at = -1;
    const QString plain = MnemonicFreeText(text, at);
    const int plain_flags = (flags & ~Qt::TextShowMnemonic);
    QProxyStyle::drawItemText(painter, rect, plain_flags, pal, enabled, plain, textRole);
    if (at < 0 || at >= plain.size()) return;
    // The underline where the toolkit puts it: under the letter, at the
    // font's underline place below the baseline, as thick as its lines.
    const QFontMetricsF fm(painter->font());
    const QRectF drawn = painter->boundingRect(QRectF(rect), plain_flags, plain);
    const qreal left = drawn.left() + fm.horizontalAdvance(plain.left(at));
    const qreal width = fm.horizontalAdvance(plain.at(at));
    const qreal baseline = drawn.top() + fm.ascent();
    const QBrush ink = textRole != QPalette::NoRole ? pal.brush(textRole) : painter->pen().brush();
    // On whole pixels, crisp as the toolkit's own.
    painter->fillRect(QRect(qRound(left), qCeil(baseline + fm.underlinePos()), qRound(width),
                            std::max(1, qRound(fm.lineWidth()))),
                      ink);
}
