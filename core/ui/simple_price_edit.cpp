// simple_price_edit.cpp — the price edit control. The filter runs as the
// edit's validator, so the text is cleaned before anyone is told it changed.
#include "core/ui/simple_price_edit.h"

#include "core/price_format.h"
#include "core/text_utils.h"
#include "core/ui/number_field.h"

#include <QLocale>
#include <QValidator>

namespace {

class TPriceTextFilter final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const QString kept = TSimplePriceEdit::FilterPriceText(input);
        if (kept != input) {
            // The caret stays after the same kept character it followed.
            pos = std::min(static_cast<int>(TSimplePriceEdit::FilterPriceText(input.left(pos)).size()),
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
        ReplaceChar(FormatPrice(price_type, false, false, value), '`', ' ')));
}

double TSimplePriceEdit::GetPrice() const {
    const std::optional<double> price = ReadPriceText(text().toStdString(), price_type_);
    if (!price) throw EConvertError(Problem().toStdString());
    return *price;
}

QString TSimplePriceEdit::Problem() const {
    switch (CheckPriceText(text().toStdString(), price_type_)) {
    case TPriceTextProblem::kNone: return {};
    case TPriceTextProblem::kTooManyDigits:
        return QStringLiteral("\"%1\" has too many digits for \"%2\": a price takes at most %3 digits before the "
                              "decimal point.")
            .arg(text().trimmed(), NumberFieldCaption(this))
            .arg(kPriceWholeDigits);
    case TPriceTextProblem::kNoPrice: break;
    }
    return QStringLiteral("\"%1\" is no price for \"%2\"; \".\" or \",\" is the decimal point, and no group "
                          "separator.")
        .arg(text().trimmed(), NumberFieldCaption(this));
}

QString TSimplePriceEdit::FilterPriceText(const QString& text) {
    QString out;
    bool point = false, slash = false, blank = false;
    // A comma typed while the text holds no point is the point, under every
    // locale, rather than being dropped and making 12,50 into 1250. A second
    // mark stays as typed, so that "1,234.5" is refused rather than read as
    // another number.
    const bool comma_is_point = !text.contains(u'.');
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') out += c;
        else if (c == u',' && comma_is_point && !point) { out += u'.'; point = true; }
        else if ((c == u',' || c == u'.') && point) out += c;
        else if (c == u',') out += c;
        // A minus sign only in front: spreads and differences go below 0.
        else if (c == u'-' && out.isEmpty()) out += c;
        else if (c == u'.' && !point) { out += c; point = true; }
        else if (c == u'/' && !slash) { out += c; slash = true; }
        else if (c == u' ' && !blank) { out += c; blank = true; }
    }
    return out;
}
