// study_hits.h — the hits of the day study a chart pane shows: which bars
// the study marks and with which marker kind. The studies subsystem fills
// it when it scans a chart; the pane only draws the markers.
#pragma once

class TStudyHits {
public:
    virtual ~TStudyHits() = default;
    // Whether bar `bar` is a hit, and its marker kind.
    virtual bool FindBar(int bar, int& kind) const = 0;
};
