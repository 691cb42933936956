/*
 * Keeps a number in an edit box with the text as its only store. A new bound or format makes the
 * number be read back from the text and passed through prot_limit, which clamps it and writes the
 * text again. Digits that the format drops are therefore lost from the value as well.
 */
#include "readings/num_edit.h"

#include <limits>

#include "platform/float_format.h"
#include "platform/number_text.h"
#include "readings/entry_rules.h"
#include "readings/key_filters.h"

TNumEdit::TNumEdit(QWidget* owner)
    : TCustomEdit(owner),
      value_min_(-std::numeric_limits<long double>::max()),
      value_max_(std::numeric_limits<long double>::max()),
      value_format_(DefFormat) {
  prot_limit(false, 0);
}

void TNumEdit::prot_set_min_val(long double x) {
  // The negated test also catches NaN, which becomes value_max_; with a maximum of 10, asking for
  // 12 stores 10.
  if (!(x <= value_max_)) x = value_max_;
  value_min_ = x;
  prot_limit(false, prot_read_v());
}

void TNumEdit::prot_set_max_val(long double x) {
  if (!(x >= value_min_)) x = value_min_;
  value_max_ = x;
  prot_limit(false, prot_read_v());
}

long double TNumEdit::prot_limit(bool notify, long double x) {
  bool changed = notify;
  if (limit_min_ && value_min_ > x) {
    x = value_min_;
    changed = true;
  }
  if (limit_max_ && x > value_max_) {
    x = value_max_;
    changed = true;
  }
  // The text is written before the event, so a handler that calls value() reads the clamped
  // number.
  setText(QString::fromStdString(platform::format_float(value_format_, x)));
  if (changed && onValueChange) onValueChange(this);
  return x;
}

void TNumEdit::prot_set_is_min(bool on) {
  limit_min_ = on;
  if (on) prot_limit(false, prot_read_v());
}

void TNumEdit::prot_set_is_max(bool on) {
  limit_max_ = on;
  if (on) prot_limit(false, prot_read_v());
}

void TNumEdit::prot_set_format(const std::string& text) {
  value_format_ = text;
  prot_limit(false, prot_read_v());
}

void TNumEdit::prot_set_allow_double(bool on) {
  allow_double_ = on;
  // Turning decimals on again leaves the format at "#0" until another is set.
  if (!on) prot_set_format("#0");
}

long double TNumEdit::prot_read_v() const {
  return read_entry(text().toStdString(), platform::decimal_separator());
}

std::int32_t TNumEdit::prot_read_iv() const { return platform::parse_int(text().toStdString()).value_or(0); }

void TNumEdit::KeyPress(char16_t& key) {
  const long double before = prot_read_v();
  key_filter(this, key, allow_sign_, allow_double_);
  if (key == 13) prot_limit(true, before);
  TCustomEdit::KeyPress(key);
}

void TNumEdit::DoExit() {
  prot_limit(true, prot_read_v());
  TCustomEdit::DoExit();
}
