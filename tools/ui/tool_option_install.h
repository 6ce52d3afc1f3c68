// tool_option_install.h — puts the tool option dialogs where the user opens
// them: the line-tools panel's dialogs under their captions, and the right
// mouse button of the main window's other tool buttons (price and time ratio
// and count dialogs, the fast Fibonacci time sets, the cycle accordion, the
// percent-of-price lines and the combined time-and-price buttons). OK starts
// the button's tool as its click would; anything else cancels the current
// tool. Once, at start-up, after the tool buttons' own commands.
#pragma once

void InstallToolOptionForms();
