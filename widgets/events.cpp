/*
 * Translates Qt's key and modifier state into the Windows key codes and flag bits that the event
 * types carry. A key is sought first among the keypad's keys, if the event has the keypad
 * modifier, then in the letter, digit and function-key ranges, and last in a table of single keys.
 * The functions keep no state and only read their arguments.
 */
#include "widgets/events.h"

#include <QKeyEvent>

std::uint16_t windows_vk(const QKeyEvent* e) {
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  // Qt gives a keypad key the same key value as its main-keyboard twin, so only this modifier
  // tells them apart and the test has to come first.
  if (keypad) {
    switch (k) {
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Slash: return 111;
      case Qt::Key_Period:
      case Qt::Key_Comma: return 110;
      case Qt::Key_Enter: return VK_RETURN;
      default:
        // Keypad 5 gives 96 + 5 = 101, the main row's 5 gives 53. Keypad keys not listed here,
        // such as arrows, go on to the common tables below.
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>(96 + (k - Qt::Key_0));
        break;
    }
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::uint16_t>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint16_t>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<std::uint16_t>(112 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    default: return 0;
  }
}

TShiftState shift_state(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool is_reading_key(const QKeyEvent* e) {
  return e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Copy);
}

char16_t typed_char(const QKeyEvent* e) {
  const QString t = e->text();
  // A character outside the basic plane takes two UTF-16 units, so it gives 0 just as empty text
  // does.
  if (t.size() != 1) return 0;
  return static_cast<char16_t>(t.at(0).unicode());
}
