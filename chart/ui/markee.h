// markee.h — the keyboard marker of a chart pane: a dotted maroon line at a
// bar that the user moves from swing pivot to swing pivot, or bar to bar
// with Ctrl, and whose every move is announced to up to 15 listeners (the
// pane's own repaint, the main window's bar display and the windows that
// follow the marker). Whether it is shown is kept in the pane's display
// state, so it is saved with the chart. The line combines with the picture
// by not-xor, so drawing it twice removes it.
#pragma once
#include "core/bar.h"
#include "core/pivot.h"

#include <Qt>

#include <array>
#include <functional>
#include <optional>

class TQvChartBox;
class TCanvas;

using TMarkerListener = std::function<void(int bar)>;

// Key codes the key map hands over.
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyM = 77;
inline constexpr int kKeyLowerM = 109;

class TMarkee : public TBar {
public:
    static constexpr int kMaxListeners = 15;

    explicit TMarkee(TQvChartBox& pane) : pane_(pane) {}

    bool IsShown() const;
    // The chart bar nearest the marker's date.
    int BarIndex() const;
    // Onto a canvas being painted; nothing before the view has a price span.
    void Draw(TCanvas& canvas);
    void DrawIfShown(TCanvas& canvas);
    // The line again on the pane's kept picture (removing or showing it).
    void Erase();

    // The first free slot 1..15 takes the listener; -1 when all are taken.
    int AddListener(TMarkerListener listener, const void* owner);
    void RemoveListener(int slot);

    // Erased, moved to a copy of the bar, drawn, and every listener told in slot order.
    void MoveTo(const TBar* bar);
    void MoveToPivot(const std::optional<TPivot>& pivot);
    // The pivot's bar without drawing or telling anyone.
    void SetFromPivot(const std::optional<TPivot>& pivot);
    void ShowMarker();
    void Hide();
    // M toggles the marker; End/Home jump to the last/first primary pivot;
    // Left/Right step from pivot to pivot, or bar to bar with Ctrl.
    void HandleKey(int key_code, Qt::KeyboardModifiers shift);

private:
    void XorLine();
    int LineX() const;

    struct TSlot {
        TMarkerListener listener;
        const void* owner = nullptr;
    };
    TQvChartBox& pane_;
    std::array<TSlot, kMaxListeners> slots_;
};
