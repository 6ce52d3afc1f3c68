// key_map.h — what a key pressed anywhere in the charting program does: the
// decision of the application-wide key hook as a pure function. The hook
// itself only translates the key event, gathers a TKeyContext, runs the
// decided command (by the same id as its menu item, action or button, so the
// key does exactly what the control does) and swallows the key when told.
//
// Three stages, in order: window keys (any focus, with or without a chart),
// keys that need an active chart pane, keys that need the keyboard focus in a
// chart pane. A row either stops or lets processing go on to the rows and
// stages after it. Nothing of the map acts while the automatic workspace
// flip runs: every key then goes its usual way (F8 reaches Auto Flip).
//
// Keys are our own codes, not a toolkit's. The hook maps them from Qt as:
//   Qt::Key_A .. Qt::Key_Z         -> TKey::kA .. TKey::kZ
//   Qt::Key_1 .. Qt::Key_4         -> TKey::k1 .. TKey::k4
//   Qt::Key_F1 .. Qt::Key_F12      -> TKey::kF1 .. TKey::kF12
//   Key_PageUp/PageDown/Home/End/Left/Right/Up/Down/Delete/Space
//                                  -> the key of that name
//   Key_Comma, Key_Less            -> kComma (the comma key, shifted or not)
//   Key_Period, Key_Greater        -> kPeriod
//   Key_BracketLeft, Key_BraceLeft -> kBracketLeft; likewise right
//   Key_Plus, Key_Minus            -> kPlus, kMinus, with keypad set from
//                                     Qt::KeypadModifier
//   anything else                  -> kOther
// Modifiers: shift, ctrl and alt from the event's modifiers; first_press is
// !QKeyEvent::isAutoRepeat().
#pragma once
#include "shell/command_ids.h"
#include "shell/command_states.h"

enum class TKey : unsigned char {
    kOther,
    kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
    kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
    k1, k2, k3, k4,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kUp, kDown, kDelete, kSpace,
    kComma, kPeriod, kBracketLeft, kBracketRight, kPlus, kMinus,
};

struct TKeyPress {
    TKey key = TKey::kOther;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;         // Alt combinations never reach the map
    bool keypad = false;      // plus and minus count only on the numeric keypad
    bool first_press = true;  // false for an auto-repeated press
};

struct TKeyContext {
    bool auto_flip_running = false;
    bool has_pane = false;            // an active chart pane
    bool pane_has_chart = false;      // ... holding a chart
    bool focus_in_chart_pane = false; // the focused control is a chart pane
    bool flipping_enabled = false;
    bool line_tool_active = false;    // a tool holds the current line-tool slot
    bool has_primary = false;         // the pane has primary swings
    int primary_degree = -1;          // automatic swings: the primary degree, -1 for none
    int visible_bars = 0;             // bars in the pane's view
    bool update_key_busy = false;     // a U is still being handled
    // The controls' enabled, visible and checked states (menu items, actions,
    // buttons; the live-data panel's visibility; the "Edit Primary" check).
    TCommandFlags controls;
    // The pane's display state: whether swings are shown.
    bool swings_shown = false;
};

struct TKeyDecision {
    TCommandId command = TCommandId::kNone;  // what to run, none for nothing
    // For the command, where it takes one:
    //   Primary1Action .. Primary4Action: the primary degree it leaves, -1 when
    //     the degree already was primary and is cleared;
    //   cmdMoreBars, cmdFewerBars: the number of bars (fewer bars never leaves
    //     fewer than six bars in view);
    //   ScrollPage: +1 one page towards the last bar, -1 towards the first;
    //   EditPivotAtMarker: 1 the primary swings, 0 the reference swings.
    int argument = 0;
    bool consumed = false;              // the key goes no further: no control, no shortcut
    bool goes_on = true;                // processing went on past the row that matched
    bool refresh_status_panels = false; // show the hot bar's info at the end
    int stage = 0;                      // the last stage the key reached (0: none)
};

TKeyDecision DecideKey(const TKeyPress& key, const TKeyContext& context);

// Bars that "n fewer bars" may take from a view of `visible` bars: the view
// keeps at least six.
int FewerBarsAllowed(int n, int visible);
