#pragma once

#include "FocusGeometry.h"

#include <QList>
#include <QRectF>

#include <optional>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace tarvo::ui {

// Questions about the live Qt Quick item tree that the focus helpers share.
//
// An item is focusable for our purposes when it opts into keyboard traversal
// (activeFocusOnTab) or is an editable text input, is effectively enabled and visible, is not
// itself a focus scope, and no enclosing route has switched its descendants off (pages under a
// dialog, see NavRoute).
namespace focus {

[[nodiscard]] bool isFocusScope(const QQuickItem* item);
[[nodiscard]] bool isTextEditor(const QQuickItem* item);
// A text input or editor that the user can type into (not read-only).
[[nodiscard]] bool isEditableText(const QQuickItem* item);
// Opts into keyboard traversal, or takes typed text (inputs leave activeFocusOnTab off by default).
[[nodiscard]] bool takesKeyboardFocus(const QQuickItem* item);
// The item itself or one of its ancestors edits text.
[[nodiscard]] bool isInsideTextField(const QQuickItem* item);
[[nodiscard]] bool ancestorsAllowFocus(const QQuickItem* item);
[[nodiscard]] bool isCandidate(const QQuickItem* item);

// Focusable descendants of `root` (root excluded), depth first, each before its children.
[[nodiscard]] std::vector<QQuickItem*> candidatesUnder(QQuickItem* root);

// The item's box in window coordinates: its origin mapped to the scene with its own laid-out
// size (a zoom drawn inside it does not count). Nothing before it is laid out or in a window.
[[nodiscard]] std::optional<QRectF> focusRect(const QQuickItem* item);
// A positioner (Column, Row, Grid, Flow) places a child made since the last frame only when it is
// next polished, just before that frame; until then the child sits at 0,0 over its siblings. Lays
// out the positioners under `node` now, so the boxes read next are those the next frame shows.
void layOutPositionersUnder(QQuickItem* node);

// When another route covers the item's page (the shell finishing while the player plays), makes the
// item its own page's focus, which it gets back when that page is on top again, and says true; a
// page built or refreshed underneath must not take the keys from the one on top.
bool seatUnderCoveringRoute(QQuickItem* item);

// Requests focus when the item is in a window and still has a parent; false otherwise. Under a
// covering route the item only becomes its page's focus (see seatUnderCoveringRoute).
bool moveFocus(QQuickItem* item);
// The first item (nulls skipped) that moveFocus accepts takes focus.
bool moveFocusFirst(const QList<QQuickItem*>& items);

// Nearest visible focusable item in `dir` from the window's focused item, among the
// candidates under `within` (the whole window when null). Never throws.
bool moveFocusDirectionally(QQuickWindow* window, FocusDirection dir, QQuickItem* within = nullptr);

// The window that keyboard input goes to, for callers without an item at hand.
[[nodiscard]] QQuickWindow* inputWindow();

// Nearest ancestor scroll view that scrolls vertically (horizontal rails are skipped).
[[nodiscard]] QQuickItem* verticalScrollerAround(const QQuickItem* item);
[[nodiscard]] bool isScroller(const QQuickItem* item);

} // namespace focus
} // namespace tarvo::ui
