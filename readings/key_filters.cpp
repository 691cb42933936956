/*
 * Connects Qt edits to the window-free entry rules. A typed key goes through key_filter, which
 * gathers text and selection and lets the rule keep, replace or swallow it; Enter then goes to
 * enter_check, which rewrites the whole text within its bounds.
 */
#include "readings/key_filters.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "platform/float_format.h"
#include "readings/entry_rules.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

void key_filter(QObject* control, char16_t& key, bool allow_sign, bool allow_decimal) {
  std::u16string text;
  int start = 0;
  int length = 0;
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
    const QString t = edit->text();
    text.assign(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<std::size_t>(t.size()));
    if (edit->hasSelectedText()) {
      // Qt reports a selection start of -1 when nothing is selected, so the cursor position stands
      // in for it, with length 0.
      start = edit->selectionStart();
      length = static_cast<int>(edit->selectedText().size());
    } else {
      start = edit->cursorPosition();
    }
  }
  key = entry_key_rule(text, start, length, key, allow_sign, allow_decimal,
                       static_cast<char16_t>(platform::decimal_separator()));
}

void key_filter_uint(QObject* control, char16_t& key) { key_filter(control, key, false, false); }
void key_filter_int(QObject* control, char16_t& key) { key_filter(control, key, true, false); }
void key_filter_udouble(QObject* control, char16_t& key) { key_filter(control, key, false, true); }
void key_filter_double(QObject* control, char16_t& key) { key_filter(control, key, true, true); }

bool enter_check(QObject* control, char16_t key, const std::string& format, double min, double max) {
  if (key != 13) return true;
  auto* edit = qobject_cast<QLineEdit*>(control);
  if (!edit) return true;
  const std::optional<std::string> text =
      enter_check_text(edit->text().toStdString(), format, min, max, platform::decimal_separator());
  // The text is still untouched here, which lets the caller put back its old value.
  if (!text) return false;
  edit->setText(QString::fromStdString(*text));
  return true;
}

void send_enter_key(QObject* sender) {
  if (auto* edit = qobject_cast<TCustomEdit*>(sender)) edit->send_char(13);
}

bool set_es_number_style(QWidget* control, bool on) {
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Switching on twice must not pile up validators on the edit.
    const QValidator* old = edit->validator();
    if (on) {
      // The pattern also matches an empty text, so the edit can still be cleared.
      static const QRegularExpression digits(QStringLiteral("[0-9]*"));
      edit->setValidator(new QRegularExpressionValidator(digits, edit));
    } else {
      edit->setValidator(nullptr);
    }
    // An edit does not own its validator, so the replaced one is deleted here, after the edit has
    // let go of it, and only if it was parented to this edit; one shared from elsewhere survives.
    if (old && old->parent() == edit) delete old;
  } else if (control) {
    control->setProperty("multiLine", on);
  }
  return on;
}

QLineEdit* grid_inplace_editor(QObject* grid) {
  auto* g = qobject_cast<TStringGrid*>(grid);
  return g ? g->inplaceEditor() : nullptr;
}
