// shell_prompts.h — the small windows the shell itself needs while it works
// but does not own: the progress window shown while a workspace's windows
// open, and the whole-number prompt of its settings. The drawing tools fill
// both at start-up. Unfilled, the prompt logs that it is not built yet and
// leaves the setting as it was; a workspace opens without a progress window.
#pragma once
#include "shell/base/pending_forms.h"

#include <memory>
#include <string>

class QWidget;

// A progress bar the shell steps once per unit of work.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    // The window to place and show.
    virtual QWidget* Widget() = 0;
    // The bar's maximum; its position back to 0.
    virtual void SetMax(int count) = 0;
    virtual void StepIt() = 0;
};

struct TShellPrompts {
    // A progress window owned by the caller, not yet shown.
    TPendingCall<std::unique_ptr<IProgressWindow>(QWidget* owner)> Progress{"Loading..."};
    // Asks for a whole number in minimum .. maximum starting at `value`;
    // true on OK with the number in `value`, which Cancel leaves alone.
    TPendingCall<bool(QWidget* owner, const std::string& caption, const std::string& prompt, int maximum,
                      int minimum, int& value)>
        GetInteger{"Enter"};
};

// The program-wide registry; the tools fill it at start-up.
TShellPrompts& ShellPrompts();
