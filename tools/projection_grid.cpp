#include "tools/projection_grid.h"

#include <charconv>

namespace {

// The number's shortest text that reads back to the same float.
std::string ShortestText(float value) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void PlaceAnchor(TProjectionRow& row, int first_cell, const TProjectionAnchor& a) {
    row.Cells[static_cast<size_t>(first_cell)] = a.Date;
    row.Cells[static_cast<size_t>(first_cell + 1)] = a.Price;
    row.Cells[static_cast<size_t>(first_cell + 2)] = std::string(1, a.Type);
}

}  // namespace

TProjectionRow MakeProjectionRow(const std::string& price_text, const std::string& ratio_text,
                                 const std::string& kind, const TProjectionAnchor& first,
                                 const TProjectionAnchor& second, const TProjectionAnchor& third, float price) {
    TProjectionRow row;
    row.Cells[0] = price_text;
    row.Cells[1] = ratio_text;
    row.Cells[2] = kind;
    // The anchor the projection starts from comes first in the grid.
    PlaceAnchor(row, 3, third);
    PlaceAnchor(row, 6, first);
    PlaceAnchor(row, 9, second);
    row.Cells[12] = ShortestText(price);
    row.RawPrice = price;
    return row;
}
