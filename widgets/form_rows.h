// Pages built from rows of data: a row's caption, the index of the controls
// built so far (a row names its parent, which a row before it built), and
// the makers of the controls whose rows carry more than a caption.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QWidget;
class TAbNumSpin;

namespace form_rows {

using text_fn = std::function<QString(std::uint32_t)>;

// A caption: a text id, a unit id shown as "[unit]", or a fixed text.
struct caption_t {
  std::uint32_t id = 0;
  bool unit = false;
  const char* literal = nullptr;
};
constexpr caption_t id(std::uint32_t n) { return {n, false, nullptr}; }
constexpr caption_t unit(std::uint32_t n) { return {n, true, nullptr}; }
constexpr caption_t lit(const char* s) { return {0, false, s}; }
constexpr caption_t none() { return {}; }

QString caption_text(const caption_t& c, const text_fn& text);

class control_index_t {
 public:
  // `owner` names the page in the error of a missing parent.
  explicit control_index_t(std::string owner) : owner_(std::move(owner)) {}

  template <class W>
  W* add(W* w, std::string_view name) {
    name_widget(w, name);
    return w;
  }
  // Null when no control of that name was built.
  QWidget* find(std::string_view name) const;
  // A missing parent is a fault of the rows: thrown, never built elsewhere.
  QWidget* parent(std::string_view name) const;

 private:
  void name_widget(QWidget* w, std::string_view name);

  std::string owner_;
  std::map<std::string, QWidget*, std::less<>> by_name_;
};

// Rows of a page `Page`: a drop-down list's items (looked-up texts, then
// fixed ones) and a number spin's range, step and display format.
template <class Page>
struct combo_row_t {
  QComboBox* Page::*member;
  const char* name;
  const char* parent;
  std::vector<std::uint32_t> ids;
  std::vector<std::string> fixed;
};
template <class Page>
struct spin_row_t {
  TAbNumSpin* Page::*member;
  const char* name;
  const char* parent;
  double lo, hi, step;
  const char* format;
};

// The fixed items "first", ..., "last" of a numeric list.
std::vector<std::string> numbers(int first, int last, int step = 1);

// A drop-down list of the looked-up texts, then the fixed ones; the wheel
// changes it only while it has the focus (widgets/wheel_guard.h).
QComboBox* make_item_combo(QWidget* parent, std::span<const std::uint32_t> ids,
                           std::span<const std::string> fixed, const text_fn& text);
TAbNumSpin* make_num_spin(QWidget* parent, double lo, double hi, double step, const char* format);

}  // namespace form_rows
