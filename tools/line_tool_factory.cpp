/*
 * Keeps one table of maker functions, indexed by tool kind, and creates the line tools from it.
 * InstallLineTools lets each family store its makers and has to run first, since a kind with an
 * empty entry yields nullptr. The flyout and erase functions translate their codes into kinds and
 * go through CreateLineTool.
 */
#include "tools/line_tool_factory.h"

#include "tools/line_tool.h"

#include <array>

namespace {

std::array<TLineToolMaker, static_cast<size_t>(TLineToolKind::kCount)>& Makers() {
    // The table is built on the first call, so it exists whenever a maker is registered. It has an
    // entry for each value below kCount, and the unused values 28 to 39 and 46 to 49 stay empty.
    static std::array<TLineToolMaker, static_cast<size_t>(TLineToolKind::kCount)> makers;
    return makers;
}

}  // namespace

void RegisterLineToolMaker(TLineToolKind kind, TLineToolMaker maker) {
    const int k = static_cast<int>(kind);
    // An enum value can be cast from any integer, so the range is checked before it serves as an
    // index.
    if (k < 0 || k >= static_cast<int>(TLineToolKind::kCount)) return;
    Makers()[static_cast<size_t>(k)] = std::move(maker);
}

std::unique_ptr<TLineTool> CreateLineTool(TLineToolKind kind, TChartView& view, ILineToolServices& services) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= static_cast<int>(TLineToolKind::kCount)) return nullptr;
    const TLineToolMaker& maker = Makers()[static_cast<size_t>(k)];
    // Calling an empty std::function throws, so an unregistered kind is answered with nullptr
    // instead.
    return maker ? maker(view, services) : nullptr;
}

std::unique_ptr<TLineTool> CreateFlyoutTool(int code, TChartView& view, ILineToolServices& services) {
    // The limit is the last flyout code, not the table's end: 13 is a valid kind but gives nullptr
    // here.
    if (code < 0 || code > static_cast<int>(TLineToolKind::kRegression)) return nullptr;
    return CreateLineTool(static_cast<TLineToolKind>(code), view, services);
}

std::unique_ptr<TLineTool> CreateEraseTool(int kind, TChartView& view, ILineToolServices& services) {
    switch (kind) {
        case 0: return CreateLineTool(TLineToolKind::kErase, view, services);
        case 1: return CreateLineTool(TLineToolKind::kEraseGroup, view, services);
        case 3: return CreateLineTool(TLineToolKind::kEraseKeep, view, services);
        default: return nullptr;
    }
}

// Running this again stores the makers over the earlier ones. If two families registered the same
// kind, the later call would win.
void InstallLineTools() {
    // Each family adds its registration here.
    RegisterTrendTools();
    RegisterChannelTools();
    RegisterShapeTools();
    RegisterEraseAndLabelTools();
    RegisterPriceLineTools();
    RegisterWaveTools();
    RegisterCombinedTools();
    RegisterTimeLineTools();
    RegisterDateFileTool();
    RegisterFibTimeTools();
}
