// TNumEdit: an edit for one number with its own bounds, format and sign and
// decimal permissions. Its value is not kept apart from the text: value()
// always reads the text anew.
//
// Event rules (besides TCustomEdit's):
//  - onValueChange(sender) on every Enter and every exit, whether or not the
//    value changed, and on a write from code (setValue, setValueAsInt, new
//    bounds, format, limits) only when the value had to be clamped.
//  - Every write rewrites the text in valueFormat(), even when nothing changed.
#pragma once

#include <cstdint>
#include <string>

#include "widgets/edit.h"

class TNumEdit : public TCustomEdit {
  Q_OBJECT
 public:
  explicit TNumEdit(QWidget* owner = nullptr);

  // Program-wide default format that every new control copies.
  static inline std::string DefFormat = "#0";

  long double valueMin() const { return value_min_; }
  void setValueMin(long double x) { prot_set_min_val(x); }
  long double valueMax() const { return value_max_; }
  void setValueMax(long double x) { prot_set_max_val(x); }
  bool allowSign() const { return allow_sign_; }
  void setAllowSign(bool on) { allow_sign_ = on; }
  bool allowDouble() const { return allow_double_; }
  void setAllowDouble(bool on) { prot_set_allow_double(on); }
  bool limitMin() const { return limit_min_; }
  void setLimitMin(bool on) { prot_set_is_min(on); }
  bool limitMax() const { return limit_max_; }
  void setLimitMax(bool on) { prot_set_is_max(on); }
  const std::string& valueFormat() const { return value_format_; }
  void setValueFormat(const std::string& f) { prot_set_format(f); }
  long double value() const { return prot_read_v(); }
  void setValue(long double x) { prot_write_v(x); }
  std::int32_t valueAsInt() const { return prot_read_iv(); }
  void setValueAsInt(std::int32_t n) { prot_write_iv(n); }

  TNotifyEvent onValueChange;

 protected:
  // ValueMin := x, but not above ValueMax; then the text is limited again.
  void prot_set_min_val(long double x);
  // ValueMax := x, but not below ValueMin; then the text is limited again.
  void prot_set_max_val(long double x);
  // The one place that writes the text: clamps x to the limits that are on,
  // writes it in the format, raises onValueChange when `notify` or clamped.
  long double prot_limit(bool notify, long double x);
  void prot_set_is_min(bool on);
  void prot_set_is_max(bool on);
  void prot_set_format(const std::string& text);
  void prot_set_allow_double(bool on);
  void prot_write_v(long double x) { prot_limit(false, x); }
  void prot_write_iv(std::int32_t n) { prot_limit(false, n); }
  long double prot_read_v() const;
  // The text as a whole decimal number; anything else reads 0.
  std::int32_t prot_read_iv() const;

  void KeyPress(char16_t& key) override;
  void DoExit() override;

 private:
  long double value_min_;
  long double value_max_;
  bool allow_double_ = false;
  bool allow_sign_ = false;
  bool limit_min_ = false;
  bool limit_max_ = false;
  std::string value_format_;
};
