// studies_plugin.h — what the studies add to the charting program at
// start-up: the makers of the time-study indicators, one per tag of their
// workspace elements, and the option panels of those indicators.
#pragma once

void RegisterStudies();
