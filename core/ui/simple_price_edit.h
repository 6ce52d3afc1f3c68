// simple_price_edit.h — the one-line edit for prices on dialogs. It shows a
// price in a chart's price format (fractions with a blank between the whole
// part and the numerator) and reads the text back in that format; as the user
// types it keeps only what a price text can hold: digits, one ".", one "/",
// one blank, and a "-" in front. Under a locale whose decimal mark is a
// comma, a comma typed where no point stands is the point.
#pragma once
#include <QLineEdit>

class TSimplePriceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSimplePriceEdit(QWidget* parent = nullptr);

    // Remembers the type and shows the value in it.
    void SetPrice(int price_type, double value);
    // The text read in the remembered type; raises EConvertError where the
    // type's reading does (32nds whose parts are not numbers).
    double GetPrice() const;
    int PriceType() const { return price_type_; }

    // The text with every character a price cannot hold dropped;
    // `comma_decimals`: the first comma of a text without a point is the point.
    static QString FilterPriceText(const QString& text, bool comma_decimals = false);

private:
    int price_type_ = 1;
};
