// line_tool_prompts.h — the current line tool as the shell sees it: its two
// prompt texts ("click the second point", ...), which the status panels show
// while the tool waits for its clicks, and the Page Down key, which goes to
// the tool while it holds the slot. The drawing tools install the slot's
// reader at start-up; until then no tool is current.
#pragma once
#include <functional>
#include <string>

class ILineToolPrompts {
public:
    virtual ~ILineToolPrompts() = default;
    // 1 for the primary panel's prompt, 2 for the reference panel's; empty
    // when the tool has none there.
    virtual std::string Prompt(int which) const = 0;
    // Page Down without Shift while the tool is current; nothing by default.
    virtual void PageDownKey() {}
};

// The tool in the program's current line-tool slot, none while it is empty.
// An empty reader removes it.
void InstallCurrentLineTool(std::function<ILineToolPrompts*()> reader);
ILineToolPrompts* CurrentLineToolPrompts();
