/*
 * Builds a chart point from a pivot's date and price and files its label in the sorted set.
 */
#include "swings/pivot_bar_labels.h"

#include "chart/line_set.h"
#include "chart/text_objects.h"

void TBarLabelSetSink::AddBarLabel(bool high_kind, double date, float price) {
    TChartPoint point;
    point.Date = date;
    point.Price = price;
    labels_.AddSorted(high_kind ? TBarLabel::CreateAbove(view_, point) : TBarLabel::CreateBelow(view_, point));
}
