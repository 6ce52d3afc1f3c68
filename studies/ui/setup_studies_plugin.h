// setup_studies_plugin.h — what the range-contraction, reversal-bar and
// reversal-day studies add at start-up: their option dialogs by class name
// and the day studies behind the formula language's day-study functions.
#pragma once

void RegisterSetupStudies();
