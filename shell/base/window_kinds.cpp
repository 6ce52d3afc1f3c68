// window_kinds.cpp — see window_kinds.h.
#include "shell/base/window_kinds.h"

TWindowKinds& WindowKinds() {
    static TWindowKinds kinds;
    return kinds;
}
