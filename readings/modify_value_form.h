// The value dialog: asks for one number and how to apply it to the selected
// cells of a grid (set, add, add a percentage; value_actions.h says what each
// means). The program makes one instance, ModifyValueForm, when first wanted
// and keeps it for the rest of the run; it keeps the input rules from one use
// to the next, but every opening starts
// at SET TO with Modify Neighbours cleared, whatever the last use chose. The
// dialog only collects the answer: the grid that opened it applies it.
//
// Protocol of a caller: set_input_rules, set_value(0) or set_int_value(0),
// show it modally (exec() returns 1 for OK), then get_action and the value,
// and for ADD/SUB CheckBoxModifyNeighbours->isChecked().
//
// Event rules: Enter in EditValue, leaving it, and closing with OK all clamp
// the text to [minimum, maximum] and rewrite it in the format; a text that
// is no number is refused (the last number comes back and the dialog stays
// open). Whole numbers take a decimal mark and are rounded by the format.
// The Modify Neighbours box is enabled exactly while ADD/SUB is selected,
// and only the user's choice in the list (mouse or keys) changes that. The
// dialog opens with the value's text selected in the focused edit.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class TEdit;

class TModifyValueForm : public QDialog {
  Q_OBJECT
 public:
  explicit TModifyValueForm(QWidget* owner = nullptr);

  // Stored for the edit; nothing is shown until the next key or set.
  void set_input_rules(bool decimals_allowed, const std::string& format, long double minimum, long double maximum);
  // The edit shows `x` in the format; returns x.
  long double set_value(long double x);
  std::int32_t set_int_value(std::int32_t n);
  // The edit's text as a number; EConvertError when it is not one.
  long double get_value() const;
  std::int32_t get_int_value() const;
  // The same without the exception.
  std::optional<long double> try_get_value() const;
  // 0 SET TO, 1 ADD/SUB, 2 ADD/SUB BY %; 0 with nothing selected.
  std::int32_t get_action() const;

  bool decimals_allowed() const { return decimals_allowed_; }
  const std::string& format() const { return format_; }
  long double minimum() const { return minimum_; }
  long double maximum() const { return maximum_; }

  // Sizes the action list's rows to the line its texts take in its font,
  // marks above and below the letters included, never under the design's
  // 16 px, and makes the list, its group and the dialog as much taller as
  // the rows need. Run after the texts or the font change.
  void fit_rows();
  // The height fit_rows gives each row.
  int row_height() const { return row_height_; }

  void EditValueKeyPress(QObject* sender, char16_t& key);
  void ListBoxSelectOptClick(QObject* sender);

  QPushButton* BitBtnOK;
  QPushButton* BitBtnAnuluj;
  QGroupBox* GroupBoxSelAction;
  QListWidget* ListBoxSelectOpt;
  QCheckBox* CheckBoxModifyNeighbours;
  QGroupBox* GroupBoxValue;
  TEdit* EditValue;

 public slots:
  // Commits the edit (as Enter would) before closing.
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool decimals_allowed_ = true;
  std::string format_;
  long double minimum_ = -200;
  long double maximum_ = 200;
  bool selecting_from_code_ = false;
  int row_height_ = 16;
  // The edit's last number, set or entered: what a refused text gives way to.
  QString entered_ = "0";
};

extern TModifyValueForm* ModifyValueForm;
// Makes the program's dialog when it is first wanted; unset, there is none
// but one set in ModifyValueForm.
extern std::function<TModifyValueForm*()> make_modify_value_form;
// The value dialog, made now if it is wanted for the first time.
TModifyValueForm* modify_value_form();
