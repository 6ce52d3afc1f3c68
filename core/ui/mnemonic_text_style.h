// mnemonic_text_style.h — the programs' style: the application's own style
// with one change to how a text with an underlined letter ("MA &Type") is
// drawn. The toolkit draws the underlined letter as a run of its own, which
// loses the kerning between it and its neighbours ("Ty"), so the drawn text
// comes out a pixel or two wider than the text every widget measures for
// its size, and its last letter is cut. Here the text is drawn whole, as it
// is measured, and the underline put under the letter after it.
#pragma once
#include <QProxyStyle>

class TMnemonicTextStyle : public QProxyStyle {
    Q_OBJECT
public:
    TMnemonicTextStyle();
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

// `text` without its mnemonic marks ("&&" is a "&"); `at` gets the place of
// the underlined letter in what is returned, -1 when there is none.
QString MnemonicFreeText(const QString& text, int& at);
