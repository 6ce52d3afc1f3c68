// pivot.h — one swing pivot: a copy of the bar at which it lies, whether it
// is a high or a low, and whether its price is the bar's close or its
// extreme. The swings ask pivots whether a later bar breaks them.
#pragma once
#include "core/bar.h"

class TChart;
class TPivotsRec;

class TPivot {
public:
    // A pivot stored as a row: date, the bar's prices, type, price basis and
    // price; the bar number is the index of the chart's bar nearest the date.
    static TPivot CreateFromRow(double date, float open, float high, float low, float close, char type,
                                char price_basis, float price, const TChart& chart);
    static TPivot CreateFromRecord(const TPivotsRec& row, const TChart& chart);
    static TPivot CreateHigh(const TBar& bar, bool use_close);
    static TPivot CreateLow(const TBar& bar, bool use_close);

    double GetDate() const { return bar_.Date; }
    int GetBarNumber() const { return bar_.Number; }
    const TBar& Bar() const { return bar_; }
    char Type() const { return type_; }
    char PriceBasis() const { return basis_; }
    float Price() const { return price_; }
    bool UsesClose() const { return basis_ == 'C'; }
    bool IsHigh() const { return type_ == 'H'; }
    bool IsLow() const { return type_ == 'L'; }

    bool IsBrokenBelow(const TBar& bar) const;
    bool IsBrokenAbove(const TBar& bar) const;
    // Takes the bar and recomputes the price on the same basis.
    void MoveToBar(const TBar& bar);

private:
    TBar bar_;
    char type_ = 'H';
    char basis_ = 'H';
    float price_ = 0;
};
