// simple_price_edit.cpp — the price edit control. The filter runs as the
// edit's validator, so the text is cleaned before anyone is told it changed.
#include "core/ui/simple_price_edit.h"

#include "core/price_format.h"
#include "core/text_utils.h"

#include <QLocale>
#include <QValidator>

namespace {

class TPriceTextFilter final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const bool comma = QLocale().decimalPoint() == u",";
        const QString kept = TSimplePriceEdit::FilterPriceText(input, comma);
        if (kept != input) {
            // The caret stays after the same kept character it followed.
            pos = std::min(static_cast<int>(TSimplePriceEdit::FilterPriceText(input.left(pos), comma).size()),
                           static_cast<int>(kept.size()));
            input = kept;
        }
        return Acceptable;
    }
};

}  // namespace

TSimplePriceEdit::TSimplePriceEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new TPriceTextFilter(this));
}

void TSimplePriceEdit::SetPrice(int price_type, double value) {
    price_type_ = price_type;
    setText(QString::fromStdString(
        ReplaceChar(FormatPrice(price_type, false, false, static_cast<float>(value)), '`', ' ')));
}

double TSimplePriceEdit::GetPrice() const { return ParsePrice(text().toStdString(), price_type_); }

QString TSimplePriceEdit::FilterPriceText(const QString& text, bool comma_decimals) {
    QString out;
    bool point = false, slash = false, blank = false;
    // Where the user's decimal mark is a comma, a comma typed while the text
    // holds no point is the point, rather than being dropped and making
    // 12,50 into 1250; elsewhere a comma is a thousands separator and goes.
    const bool comma_is_point = comma_decimals && !text.contains(u'.');
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') out += c;
        else if (c == u',' && comma_is_point && !point) { out += u'.'; point = true; }
        // A minus sign only in front: spreads and differences go below 0.
        else if (c == u'-' && out.isEmpty()) out += c;
        else if (c == u'.' && !point) { out += c; point = true; }
        else if (c == u'/' && !slash) { out += c; slash = true; }
        else if (c == u' ' && !blank) { out += c; blank = true; }
    }
    return out;
}
