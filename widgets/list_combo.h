// A drop-down that builds its list when the list is first needed. Qt makes
// a drop-down's list (a pop-up window with a list view, its scroll bars and
// an entry for every item) as soon as the box's font changes, and the
// layout changes every box's font as it scales the page: each page's boxes
// would hold a list nobody opened. Here a font change before the list
// exists is only noted; the list takes the box's font when it is made, and
// is sized to its widest item when it opens, so an opened list is what Qt
// shows for a box whose list was made at once.
#pragma once

#include <QComboBox>
#include <QSize>

class QAbstractItemView;

class list_combo_t : public QComboBox {
  Q_OBJECT
 public:
  explicit list_combo_t(QWidget* parent = nullptr) : QComboBox(parent) {}

  // Whether the list exists yet.
  bool list_built() const;
  // Whether the list exists and has the box's font.
  bool list_ready() const { return !font_held_ && list_built(); }
  // The list is sized to its widest item when it opens (the layout fits
  // the lists it places, and a list not made yet is fitted then).
  void fit_list_when_open();
  void showPopup() override;
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* e) override;
  void childEvent(QChildEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Hands a font change held back to the list, which exists now.
  void give_font();
  // The size hint Qt gives for the box's font, worked out without the list
  // (for a box without icons, line edit or minimum contents length).
  QSize own_size_hint() const;
  bool font_held_ = false;
  bool give_queued_ = false;
  bool fit_on_open_ = false;
  bool shown_once_ = false;
  mutable QSize held_hint_;
};

namespace widgets {
// The width a drop-down's list `v` needs to show every item of `c` whole.
int list_width(const QComboBox* c, const QAbstractItemView* v);
}  // namespace widgets
