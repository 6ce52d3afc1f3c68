// formula_lists.h — the program's formula libraries as the chart windows ask
// for them: "formulas.xml" for the Alerts menu, kept from its first use for
// the program's life (read anew only when the base folder changes), and the user's "MyAlerts.xml", read again each time
// the chart window's menu opens. Also installs the formula files' editor,
// the clause encoders of the drawn objects' alert formulas and the formula
// study's "My Alerts" chooser.
#pragma once

void InstallFormulaServices();
