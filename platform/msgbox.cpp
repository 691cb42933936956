#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/on_exit.h"

namespace platform {
namespace {

class stderr_presenter_t final : public msgbox_presenter_t {
 public:
  std::int32_t show(const std::string& caption, const std::string& text,
                    std::uint32_t style) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return quiet_answer(style);
  }
};

stderr_presenter_t fallback_presenter;
msgbox_presenter_t* current_presenter = nullptr;

}  // namespace

std::int32_t quiet_answer(std::uint32_t style) {
  switch (style & mb_type_mask) {
    case mb_yesno:
      return id_no;
    case mb_okcancel:
    case mb_yesnocancel:
      return id_cancel;
    default:
      return id_ok;
  }
}

msgbox_presenter_t& msgbox_presenter() {
  return current_presenter ? *current_presenter : fallback_presenter;
}

msgbox_presenter_t* set_msgbox_presenter(msgbox_presenter_t* p) {
  msgbox_presenter_t* old = current_presenter;
  current_presenter = p;
  return old;
}

void msgbox_t::apply_texts(const text_lookup_t& lookup) {
  if (caption_id != 0) caption = lookup(caption_id);
  if (text_id != 0) text = lookup(text_id);
}

std::int32_t msgbox_t::show() const {
  // A box is never stacked on a copy of itself: the program goes on while a
  // box is open (its ticks among it), and what raised the first may raise it
  // again. The copy is answered as a box nobody answered: with the button
  // that changes nothing.
  static std::vector<std::pair<std::string, std::string>> open;
  const std::pair<std::string, std::string> key{caption, text};
  if (std::find(open.begin(), open.end(), key) != open.end()) return quiet_answer(style);
  open.push_back(key);
  const on_exit_t closed{[&key] { open.erase(std::find(open.begin(), open.end(), key)); }};
  return msgbox_presenter().show(caption, text, style);
}

std::array<msgbox_t, shell_msgbox_count> shell_msgboxes() {
  static constexpr std::array<std::uint32_t, shell_msgbox_count> styles{
      mb_ok | mb_iconerror,      mb_ok | mb_iconerror,      mb_ok | mb_iconerror,
      mb_ok | mb_iconwarning,    mb_yesno | mb_iconwarning, mb_ok | mb_iconwarning,
      mb_ok,                     mb_ok | mb_iconwarning,
  };
  std::array<msgbox_t, shell_msgbox_count> boxes;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(102000 + 2 * i);
    boxes[i] = msgbox_t(id, id + 1, styles[i]);
  }
  return boxes;
}

}  // namespace platform
