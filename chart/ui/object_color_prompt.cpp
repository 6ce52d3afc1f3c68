/*
 * Keeps one shared prompt object, built on the first call.
 */
#include "chart/ui/object_color_prompt.h"

TObjectColorPrompt& ObjectColorPrompt() {
    static TObjectColorPrompt prompt{"Color"};
    return prompt;
}
