/*
 * Typed characters go from keyPressEvent through the virtual KeyPress to onKeyPress, and what the
 * handler leaves in `key` decides whether the line edit sees the event. send_char takes the same
 * KeyPress step but leaves the text alone. Text changes and focus loss are passed on as onChange
 * and onExit.
 */
#include "widgets/edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

TCustomEdit::TCustomEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    // Looked up at each change, so a handler may be set or replaced after construction.
    if (onChange) onChange(this);
  });
}

void TCustomEdit::KeyPress(char16_t& key) {
  if (onKeyPress) onKeyPress(this, key);
}

void TCustomEdit::DoExit() {
  if (onExit) onExit(this);
}

char16_t TCustomEdit::send_char(char16_t key) {
  KeyPress(key);
  return key;
}

void TCustomEdit::setLiveText(const QString& t) {
  if (t == text() && cursorPosition() == t.size() && !hasSelectedText() && !isModified() && !isUndoAvailable() &&
      !isRedoAvailable())
    return;
  setText(t);
}

namespace {

bool is_editing_key(const QKeyEvent* e) {
  for (const QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                            QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
    if (e->matches(k)) return true;
  return false;
}

}  // namespace

void TCustomEdit::keyPressEvent(QKeyEvent* e) {
  // The editing keys edit: a key filter judges typed characters, and would
  // swallow Ctrl+A as a character 1. What a paste brings the Enter check
  // judges.
  if (is_editing_key(e)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  const char16_t typed = typed_char(e);
  if (typed == 0) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  char16_t key = typed;
  KeyPress(key);
  if (key == 0) {
    // `key` is 0 by now, so only `typed` still tells an Escape.
    if (typed == 27)
      e->ignore();
    else
      e->accept();
    return;
  }
  // A ',' turned into '.' is inserted here; a replacement below 32 is not, and the original event
  // goes on to the line edit.
  if (key != typed && key >= 32) {
    insert(QString(QChar(key)));
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TCustomEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The line edit handles the loss first, so its editingFinished comes before onExit.
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) DoExit();
}
