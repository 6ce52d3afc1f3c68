// pivot.cpp — making pivots and the break tests. All comparisons are made
// between single-precision values, as the bars hold them.
#include "core/pivot.h"

#include "common/civil_date.h"

#include "core/chart.h"
#include "core/pivots_rec.h"

TPivot TPivot::CreateFromRecord(const TPivotsRec& row, const TChart& chart) {
    return CreateFromRow(row.Date, row.Open, row.High, row.Low, row.Close, row.Type, row.PriceType, row.Price, chart);
}

TPivot TPivot::CreateFromRow(double date, float open, float high, float low, float close, char type,
                             char price_basis, float price, const TChart& chart) {
    TPivot p;
    // A stored date outside the calendar (a damaged table) is held at its
    // nearest end, so the date parts and bar searches of the pivot stay sound.
    p.bar_.Date = civil::ClampSerial(date);
    p.bar_.Open = open;
    p.bar_.High = high;
    p.bar_.Low = low;
    p.bar_.Close = close;
    p.bar_.Number = chart.FindBarIndex(p.bar_.Date);
    p.type_ = type;
    p.basis_ = price_basis;
    p.price_ = price;
    return p;
}

TPivot TPivot::CreateHigh(const TBar& bar, bool use_close) {
    TPivot p;
    CopyBar(p.bar_, bar);
    p.type_ = 'H';
    p.basis_ = use_close ? 'C' : 'H';
    p.price_ = use_close ? bar.Close : bar.High;
    return p;
}

TPivot TPivot::CreateLow(const TBar& bar, bool use_close) {
    TPivot p;
    CopyBar(p.bar_, bar);
    p.type_ = 'L';
    p.basis_ = use_close ? 'C' : 'L';
    p.price_ = use_close ? bar.Close : bar.Low;
    return p;
}

bool TPivot::IsBrokenBelow(const TBar& bar) const {
    if (UsesClose()) {
        if (bar.Close < price_) return true;
        if (bar.Close > price_) return false;
        return bar_.Low >= bar.Low;
    }
    if (bar.Low < price_) return true;
    if (bar.Low > price_) return false;
    return bar_.Close >= bar.Close;
}

bool TPivot::IsBrokenAbove(const TBar& bar) const {
    if (UsesClose()) {
        if (bar.Close > price_) return true;
        if (bar.Close < price_) return false;
        return !(bar_.High > bar.High);
    }
    if (bar.High > price_) return true;
    if (bar.High < price_) return false;
    return !(bar_.Close > bar.Close);
}

void TPivot::MoveToBar(const TBar& bar) {
    CopyBar(bar_, bar);
    if (UsesClose()) price_ = bar.Close;
    else if (IsLow()) price_ = bar.Low;
    else price_ = bar.High;
}
