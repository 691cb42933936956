// Message boxes: a caption, a text and the style word of the Windows message
// box (buttons, icon, default button). The texts come from the text table by
// id, so a language change only looks them up again. Showing goes through a
// replaceable presenter: the window installs the real one, tests their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Style bits.
inline constexpr std::uint32_t mb_ok = 0x0;
inline constexpr std::uint32_t mb_okcancel = 0x1;
inline constexpr std::uint32_t mb_yesnocancel = 0x3;
inline constexpr std::uint32_t mb_yesno = 0x4;
inline constexpr std::uint32_t mb_type_mask = 0xF;
inline constexpr std::uint32_t mb_iconerror = 0x10;
inline constexpr std::uint32_t mb_iconquestion = 0x20;
inline constexpr std::uint32_t mb_iconwarning = 0x30;
inline constexpr std::uint32_t mb_iconinformation = 0x40;
inline constexpr std::uint32_t mb_icon_mask = 0xF0;
inline constexpr std::uint32_t mb_defbutton2 = 0x100;
inline constexpr std::uint32_t mb_defbutton3 = 0x200;
inline constexpr std::uint32_t mb_defbutton_mask = 0xF00;

// Answers.
inline constexpr std::int32_t id_ok = 1;
inline constexpr std::int32_t id_cancel = 2;
inline constexpr std::int32_t id_yes = 6;
inline constexpr std::int32_t id_no = 7;

using text_lookup_t = std::function<std::string(std::uint32_t id)>;

class msgbox_presenter_t {
 public:
  virtual ~msgbox_presenter_t() = default;
  // Shows the box modally for the whole application and returns the answer.
  virtual std::int32_t show(const std::string& caption, const std::string& text,
                            std::uint32_t style) = 0;
};

// The presenter that msgbox_t::show uses. Without one installed, the box is
// written to standard error and answered with the button that changes
// nothing: OK, or No, or Cancel.
msgbox_presenter_t& msgbox_presenter();
// Installs `p` (nullptr: the fallback above) and returns the one it replaces.
msgbox_presenter_t* set_msgbox_presenter(msgbox_presenter_t* p);

// What the fallback presenter answers for a style.
std::int32_t quiet_answer(std::uint32_t style);

struct msgbox_t {
  std::uint32_t caption_id = 0;
  std::uint32_t text_id = 0;
  std::string caption;  // UTF-8, as the windows show texts
  std::string text;     // UTF-8; '\n' breaks the line
  std::uint32_t style = 0;

  msgbox_t() = default;
  msgbox_t(std::uint32_t caption_id_, std::uint32_t text_id_, std::uint32_t style_)
      : caption_id(caption_id_), text_id(text_id_), style(style_) {}

  // Looks the caption and the text up again; an id of 0 leaves its text alone.
  void apply_texts(const text_lookup_t& lookup);
  // 1 OK, 2 Cancel, 6 Yes, 7 No.
  std::int32_t show() const;
};

// The main window's fixed boxes, by index.
enum shell_msgbox_t : std::size_t {
  msgbox_already_running = 0,
  msgbox_save_error = 1,
  msgbox_load_error = 2,
  msgbox_no_connection = 3,
  msgbox_reset_question = 4,
  msgbox_new_software = 5,
  msgbox_connection_break = 6,
  msgbox_write_unconfirmed = 7,  // the controller kept other values than a bulk write sent
  shell_msgbox_count = 8,
};

// The eight boxes with their text ids (caption 102000 + 2i, text 102001 + 2i)
// and styles; the texts are empty until apply_texts.
std::array<msgbox_t, shell_msgbox_count> shell_msgboxes();

}  // namespace platform
