/*
 * Keeps a single reader function and calls it anew for every query, so no tool pointer is stored
 * here.
 */
#include "shell/base/line_tool_prompts.h"

namespace {

std::function<ILineToolPrompts*()>& Reader() {
    static std::function<ILineToolPrompts*()> reader;
    return reader;
}

}  // namespace

void InstallCurrentLineTool(std::function<ILineToolPrompts*()> reader) { Reader() = std::move(reader); }

ILineToolPrompts* CurrentLineToolPrompts() { return Reader() ? Reader()() : nullptr; }
