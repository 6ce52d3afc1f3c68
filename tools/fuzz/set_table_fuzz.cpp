// set_table_fuzz.cpp — any bytes as a report set file. Reading never fails
// and gives a rectangular table; checking it as a grid of every set kind and
// reading its integer cells only ever ends in the two conversion errors; and
// a table whose cells hold no quote, line break or other separator comes
// back unchanged when written with commas and read again.
#include "core/text_utils.h"
#include "tools/report_sets.h"
#include "tools/string_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool PlainCell(const std::string& cell) {
    return cell.find_first_of("\";#\t|\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringTable table;
    table.FromDelimitedText(text);
    if (table.RowCount() < 1 || table.ColCount() < 1) std::abort();
    bool plain = true;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (static_cast<int>(table.Row(r).size()) != table.ColCount()) std::abort();
        for (int c = 0; c < table.ColCount(); ++c) {
            plain = plain && PlainCell(table.Cell(c, r));
            try {
                table.CellInt(c, r);
            } catch (const EConvertError&) {
            }
        }
    }
    for (int k = 0; k < kSetKindCount; ++k) {
        const auto bad = FindInvalidSetCell(table, static_cast<TSetKind>(k));
        if (bad && (bad->row < 1 || bad->row >= table.RowCount() || bad->col < 1 || bad->col >= table.ColCount()))
            std::abort();
    }
    if (plain) {
        TStringTable again;
        again.FromDelimitedText(table.ToDelimitedText(','));
        if (again.RowCount() != table.RowCount() || again.ColCount() != table.ColCount()) std::abort();
        for (int r = 0; r < table.RowCount(); ++r)
            if (again.Row(r) != table.Row(r)) std::abort();
    }
    return 0;
}
