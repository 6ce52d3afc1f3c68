// Any bytes as the "lineSet" element of a workspace, a template or an undo
// copy: reading them into a chart pane's set must neither crash nor read out
// of bounds nor exhaust the stack; what was read must survive the pane's own
// handling (range check, recalculation, hit test, hints); and writing it,
// reading that back and writing again must give the same bytes.
#include "chart/line_set.h"
#include "chart/tests/fake_pane.h"
#include "chart/tests/line_set_fixture.h"
#include "core/global_options.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TFakePane& Pane() {
    static TFakePane* pane = [] {
        GlobalOptions().UseSnap = false;
        auto* p = new TFakePane(400, 300);
        p->chart = TChart::CreateFromBars('D', 2, MakeBars(200, 45000));
        p->view.SetRange(1, 200);
        p->view.Recalculate();
        return p;
    }();
    return *pane;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    TFakePane& pane = Pane();
    TLineSet set(pane.view);
    set.ReadElement(doc.document_element());
    const std::string first = line_fixture::Xml(set);
    set.NeedsPriceLabel();
    int best = 11;
    if (TLine* hit = set.HitTest(200, 150, best)) (void)hit->HintText();

    pugi::xml_document again;
    if (!again.load_string(first.c_str())) std::abort();
    TLineSet copy(pane.view);
    copy.ReadElement(again.document_element());
    if (line_fixture::Xml(copy) != first) std::abort();

    set.RemoveOutside();
    set.Recalculate();
    return 0;
}
