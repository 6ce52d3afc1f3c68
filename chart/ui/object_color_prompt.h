// object_color_prompt.h — the "Color" prompt the chart window opens to
// recolour a drawn object or its group: it is shown with the object's colour
// and answers the colour chosen, or none on Cancel. The prompt is a window of
// the drawing tools, which install it at start-up; until they do, asking logs
// "Color is not built yet" and answers none.
// Colours are the windowing system's 0x00BBGGRR integers.
#pragma once
#include "shell/base/pending_forms.h"

#include <cstdint>
#include <optional>

class QWidget;

using TObjectColorPrompt = TPendingCall<std::optional<int32_t>(QWidget* owner, int32_t color)>;

TObjectColorPrompt& ObjectColorPrompt();

// What the chart window's "Color" and "Group Color" items call: the colour
// the user chose over `owner`, starting at `color`; none when cancelled.
inline std::optional<int32_t> AskObjectColor(QWidget* owner, int32_t color) { return ObjectColorPrompt()(owner, color); }
