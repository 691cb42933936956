// Event types of our own controls, shaped like the class library's events:
// the sender first, keys and characters by reference so that a handler can
// swallow them (set them to 0), mouse positions in the control's client
// coordinates. Events are std::function members; an empty one is not called.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QKeyEvent;

enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = unsigned;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = std::function<void(QObject* sender)>;
// `key` is the typed character; 0 swallows it.
using TKeyPressEvent = std::function<void(QObject* sender, char16_t& key)>;
// `key` is a Windows virtual-key code (see windows_vk); 0 consumes it.
using TKeyEvent = std::function<void(QObject* sender, std::uint16_t& key, TShiftState shift)>;
using TMouseEvent = std::function<void(QObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y)>;

// Windows virtual-key codes the pages test.
inline constexpr std::uint16_t VK_BACK = 8;
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_SHIFT = 16;
inline constexpr std::uint16_t VK_ESCAPE = 27;
inline constexpr std::uint16_t VK_ADD = 107;        // numeric-pad plus
inline constexpr std::uint16_t VK_SUBTRACT = 109;   // numeric-pad minus
inline constexpr std::uint16_t VK_OEM_PLUS = 187;   // main keyboard '=' / '+'
inline constexpr std::uint16_t VK_OEM_MINUS = 189;  // main keyboard '-'

// The virtual-key code of a Qt key event: letters and digits as their upper-
// case ASCII, the numeric pad's plus and minus 107 and 109, the main
// keyboard's '='/'+' key 187 and '-'/'_' key 189 (shifted or not), Enter 13,
// arrows 37..40, and so on; 0 for keys without a code.
std::uint16_t windows_vk(const QKeyEvent* e);
// Shift, Alt and Ctrl of the event's modifiers; mouse buttons held.
TShiftState shift_state(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
// The character a key event types (0 for none): what the class library's
// key-press event would receive.
char16_t typed_char(const QKeyEvent* e);
// Select all and copy: keys that only read a box's text. A box does with them
// what every box does, before its key rule, which would take their control
// characters for typed ones and swallow them.
bool is_reading_key(const QKeyEvent* e);
