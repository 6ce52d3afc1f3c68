// shell_prompts.cpp — see shell_prompts.h.
#include "shell/base/shell_prompts.h"

// Builds the registry on the first call; every call returns that object.
TShellPrompts& ShellPrompts() {
    static TShellPrompts prompts;
    return prompts;
}
