// line_tool_prompts.h — the current line tool's two prompt texts ("click the
// second point", ...), which the status panels show while the tool waits for
// its clicks. The drawing tools offer it; until then no tool is current.
#pragma once
#include <string>

class ILineToolPrompts {
public:
    virtual ~ILineToolPrompts() = default;
    // 1 for the primary panel's prompt, 2 for the reference panel's; empty
    // when the tool has none there.
    virtual std::string Prompt(int which) const = 0;
};
