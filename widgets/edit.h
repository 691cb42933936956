// TCustomEdit / TEdit: a one-line edit with the class library's key and
// focus events, the base of the numeric edit and of the pages' plain edits.
//
// Event rules:
//  - onKeyPress(sender, key) for every character the user types, before the
//    edit applies it (keys that type nothing, such as arrows, raise none).
//    0 swallows the character, another character is typed in its place.
//    Control characters count: Backspace 8, Enter 13, Escape 27. The
//    editing keys (select all, copy, cut, paste, undo, redo) raise none:
//    they do their editing. A swallowed Escape still reaches the window (a
//    dialog's Cancel).
//  - onChange after every change of the text, by the user or by code.
//  - onExit when the focus moves to another control; not when the window
//    loses activation or a context menu opens.
//  - send_char() runs the key-press handling for one character as if typed,
//    with nothing reaching the window around the edit.
#pragma once

#include <QLineEdit>

#include "widgets/events.h"

class TCustomEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TCustomEdit(QWidget* parent = nullptr);

  // Handles `key` as a typed character; returns it as the handlers left it.
  char16_t send_char(char16_t key);
  // setText for a text set again and again (a live reading): nothing happens
  // when setText would leave the edit as it is (the same text, the cursor at
  // its end, nothing selected, edited or to undo), which spares laying the
  // text out anew.
  virtual void setLiveText(const QString& text);

  // A live reading's edit may show a text it has not handed to the line
  // edit yet (see TReadingEdit): these read the text shown, and the line
  // edit's own calls below take it first. Events that work the line (keys,
  // the mouse, the focus, a menu) find it handed over.
  QString text() const { return held_text() ? *held_text() : QLineEdit::text(); }
  QString displayText() const { return held_text() ? *held_text() : QLineEdit::displayText(); }
  int cursorPosition() const { return held_text() ? int(held_text()->size()) : QLineEdit::cursorPosition(); }
  void setText(const QString& text) { give_text(); QLineEdit::setText(text); }
  void setCursorPosition(int position) { give_text(); QLineEdit::setCursorPosition(position); }
  void setSelection(int start, int length) { give_text(); QLineEdit::setSelection(start, length); }
  void selectAll() { give_text(); QLineEdit::selectAll(); }
  void home(bool mark) { give_text(); QLineEdit::home(mark); }
  void end(bool mark) { give_text(); QLineEdit::end(mark); }
  void insert(const QString& text) { give_text(); QLineEdit::insert(text); }
  void clear() { give_text(); QLineEdit::clear(); }
  void backspace() { give_text(); QLineEdit::backspace(); }
  void del() { give_text(); QLineEdit::del(); }

  TKeyPressEvent onKeyPress;
  TNotifyEvent onChange;
  TNotifyEvent onExit;

 protected:
  // The text shown but not handed to the line edit yet, if any; handing it
  // over lays it out as setText does.
  virtual const QString* held_text() const { return nullptr; }
  virtual void give_text() {}

  // The class library's dynamic handlers; overriders call the base to raise
  // the event.
  virtual void KeyPress(char16_t& key);
  virtual void DoExit();

  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

class TEdit : public TCustomEdit {
  Q_OBJECT
 public:
  using TCustomEdit::TCustomEdit;
};
