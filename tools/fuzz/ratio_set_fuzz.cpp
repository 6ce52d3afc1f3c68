// ratio_set_fuzz.cpp — any bytes as a ratio panel's set file. The rows read
// from it, written again and read back into rows of another state, are the
// same rows: what a panel loads it can save and load unchanged.
#include "tools/ratio_set_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameRows(const std::vector<TRatioRowState>& a, const std::vector<TRatioRowState>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].checked != b[i].checked || a[i].values != b[i].values || a[i].width != b[i].width ||
            a[i].color != b[i].color)
            return false;
    return a.size() == b.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size, kRatioSetParseOptions)) return 0;
    const pugi::xml_node set = doc.document_element().child("set");
    if (!set) return 0;
    const TRatioRowsShape shape{2, true, true};
    std::vector<TRatioRowState> rows(3, TRatioRowState{false, {"0", "0"}, 1, 0});
    ReadRatioSetRows(set, "fuzz", shape, rows);

    pugi::xml_document out;
    WriteRatioSetRows(out.append_child("set"), shape, rows);
    std::vector<TRatioRowState> again(3, TRatioRowState{true, {"9", "9"}, 3, 7});
    ReadRatioSetRows(out.first_child(), "fuzz", shape, again);
    if (!SameRows(rows, again)) std::abort();
    return 0;
}
