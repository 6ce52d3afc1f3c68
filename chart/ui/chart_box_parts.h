// chart_box_parts.h — the children of a chart pane's "chartbox" element that
// other subsystems own: the wave bands, the swings manager's "swings", the
// drawn objects' "lineSet", the matrix cycles' "MatrixCycles" and the chart
// overlays' "chartOverlays". Each owner registers its reader and writer under
// its element name at start-up. A child whose owner has not registered (or
// that nobody knows) is kept as read and written back in its place, so a
// workspace saved by this build keeps what only a fuller build can read.
#pragma once
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

class TQvChartBox;

struct TChartBoxPart {
    // Reads the part from its element (the first child of its name).
    std::function<void(TQvChartBox&, const pugi::xml_node& element)> read;
    // Appends the part's element under "chartbox" (or nothing).
    std::function<void(TQvChartBox&, pugi::xml_node chartbox)> write;
};

// The owners' element names in the order they are written (after "tamtick").
inline const std::vector<std::string>& ChartBoxPartNames() {
    static const std::vector<std::string> names = {"waveBands", "swings", "lineSet", "MatrixCycles",
                                                   "chartOverlays"};
    return names;
}

// Registers the reader and writer of one of the names above; an empty part
// takes the registration back (its element is then kept as read again).
void RegisterChartBoxPart(const std::string& name, TChartBoxPart part);

// The analyses a pane draws over its prices, which the chart window keeps in
// its "indicators" element (not under "chartbox"). Their owner registers how
// a pane writes them (the children of "indicators") and reads them back by
// tag, and how the pane shows their values at a bar the main window marks.
// Until then the window keeps the element as read.
struct TChartBoxIndicators {
    std::function<void(TQvChartBox&, const pugi::xml_node& indicators)> read;
    std::function<void(TQvChartBox&, pugi::xml_node indicators)> write;
    std::function<void(TQvChartBox&, int bar)> mark_bar;
};
// Registers them; an empty part takes the registration back.
void RegisterChartBoxIndicators(TChartBoxIndicators part);
const TChartBoxIndicators& ChartBoxIndicators();
