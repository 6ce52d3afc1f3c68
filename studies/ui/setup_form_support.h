// setup_form_support.h — filling the controls of a setup study's option
// dialog from its store: an entry field gets the option's text (a percent
// field shown with its "%"), a check box the option's flag.
#pragma once
#include "core/qv_ini_file.h"

class QCheckBox;
class TOptEntryField;

void ReadOptionField(const TQVIniFile& store, TOptEntryField* field, const TOptionDescriptor& option);
void ReadOptionCheck(const TQVIniFile& store, QCheckBox* box, const TOptionDescriptor& option);

// Registers the option dialogs of the expansion and trend-filtered studies.
void RegisterExpansionAndTrendStudyForms();
