// simple_price_edit.h — the one-line edit for prices on dialogs. It shows a
// price in a chart's price format (fractions with a blank between the whole
// part and the numerator) and reads the text back in that format; as the user
// types it keeps only what a price text can hold: digits, one ".", one "/",
// one blank, and a "-" in front. Under every locale a comma typed where no
// point stands is the point; a second decimal mark stays, to be refused.
#pragma once
#include <QLineEdit>

class TSimplePriceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSimplePriceEdit(QWidget* parent = nullptr);

    // Remembers the type and shows the value in it.
    void SetPrice(int price_type, double value);
    // The text read in the remembered type; raises EConvertError for a text
    // that is no price of it (blank, two decimal marks, 32nds whose parts
    // are not numbers).
    double GetPrice() const;
    // Empty when the text is a price of the type, else the message naming the field.
    QString Problem() const;
    int PriceType() const { return price_type_; }

    // The text with every character a price cannot hold dropped; the first
    // comma of a text without a point is the point.
    static QString FilterPriceText(const QString& text);

private:
    int price_type_ = 1;
};
