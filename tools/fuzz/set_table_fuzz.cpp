// set_table_fuzz.cpp — any bytes as a report set file. Reading never fails
// and gives a rectangular table; checking it as a grid of every set kind and
// reading its integer cells throws exactly where the non-throwing reading
// gives no value; and
// a table whose cells hold no quote, line break or other separator comes
// back unchanged when written with commas and read again.
#include "core/text_utils.h"
#include "tools/report_sets.h"
#include "tools/string_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

bool PlainCell(const std::string& cell) {
    return cell.find_first_of("\";#\t|\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TStringTable table;
    try {
        table.FromDelimitedText(text);
    } catch (const std::length_error&) {
        return 0;  // more cells than a table may hold: refused as a whole
    }
    if (table.RowCount() < 1 || table.ColCount() < 1) std::abort();
    // A few kilobytes of separators and line breaks give millions of empty
    // cells (the reader's cap is 4000000); walking them several times in a
    // sanitized build takes longer than the fuzzer's time limit, and a wide
    // table checks nothing a narrow one does not.
    if (static_cast<size_t>(table.RowCount()) * static_cast<size_t>(table.ColCount()) > 100'000) return 0;
    bool plain = true;
    // The throwing form is compared on the first cells only: an exception
    // per cell is the slow part of a large table.
    long thrown_checks = 4096;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (static_cast<int>(table.Row(r).size()) != table.ColCount()) std::abort();
        for (int c = 0; c < table.ColCount(); ++c) {
            plain = plain && PlainCell(table.Cell(c, r));
            const std::optional<int> value = TStringTable::IntOfText(table.Cell(c, r));
            if (thrown_checks-- <= 0) continue;
            try {
                if (table.CellInt(c, r) != value) std::abort();
            } catch (const EConvertError&) {
                if (value) std::abort();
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
