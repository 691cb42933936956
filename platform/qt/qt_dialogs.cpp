/*
 * Turns requests for message boxes and file choices into modal Qt dialogs and hands back plain
 * values. A style word is masked into buttons, icon and default button. One table both builds the
 * box and later maps the pressed button to its numeric answer, so the two steps must be given the
 * same style. Once install_qt_dialogs has registered the two presenters, requests reach them
 * through the platform interfaces.
 */
#include "platform/qt/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

using button_t = std::pair<QMessageBox::StandardButton, std::int32_t>;

// The buttons of each button style, left to right, with their answers.
std::vector<button_t> buttons_of(std::uint32_t style) {
  using B = QMessageBox;
  switch (style & platform::mb_type_mask) {
    case 1:  // OK, Cancel
      return {{B::Ok, platform::id_ok}, {B::Cancel, platform::id_cancel}};
    case 2:  // Abort, Retry, Ignore
      return {{B::Abort, 3}, {B::Retry, 4}, {B::Ignore, 5}};
    case 3:  // Yes, No, Cancel
      return {{B::Yes, platform::id_yes}, {B::No, platform::id_no}, {B::Cancel, platform::id_cancel}};
    case 4:  // Yes, No
      return {{B::Yes, platform::id_yes}, {B::No, platform::id_no}};
    case 5:  // Retry, Cancel
      return {{B::Retry, 4}, {B::Cancel, platform::id_cancel}};
    // Style 0 and types not listed get a lone OK, so the list is never empty and its first entry
    // can serve as the fallback default.
    default:
      return {{B::Ok, platform::id_ok}};
  }
}

QMessageBox::Icon icon_of(std::uint32_t style) {
  switch (style & platform::mb_icon_mask) {
    case platform::mb_iconerror:
      return QMessageBox::Critical;
    case platform::mb_iconquestion:
      return QMessageBox::Question;
    case platform::mb_iconwarning:
      return QMessageBox::Warning;
    case platform::mb_iconinformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

QMessageBox* make_message_box(const std::string& caption, const std::string& text,
                              std::uint32_t style) {
  // With no active window the parent is null and the caller must delete the box; show() does so in
  // either case.
  auto* box = new QMessageBox(QApplication::activeWindow());
  box->setWindowModality(Qt::ApplicationModal);
  // Text that looks like markup is shown literally instead of being rendered as rich text.
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(QString::fromStdString(caption));
  box->setText(QString::fromStdString(text));
  box->setIcon(icon_of(style));
  const std::vector<button_t> buttons = buttons_of(style);
  QMessageBox::StandardButtons all;
  for (const auto& b : buttons) all |= b.first;
  box->setStandardButtons(all);
  // The index counts along the table, not the order on screen, which Qt chooses. Masked bits of
  // 0x100 give 1, so Yes/No defaults to No; an index past the end falls back to the first button.
  const std::size_t def = (style & platform::mb_defbutton_mask) >> 8;
  box->setDefaultButton(buttons[def < buttons.size() ? def : 0].first);
  // Abort/Retry/Ignore has none of these three, so no escape button is set for it.
  for (QMessageBox::StandardButton escape : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
    if (all & escape) {
      box->setEscapeButton(escape);
      break;
    }
  }
  return box;
}

std::int32_t qt_msgbox_presenter_t::show(const std::string& caption, const std::string& text,
                                         std::uint32_t style) {
  std::unique_ptr<QMessageBox> box(make_message_box(caption, text, style));
  box->exec();
  const QMessageBox::StandardButton pressed = box->standardButton(box->clickedButton());
  for (const auto& b : buttons_of(style)) {
    if (b.first == pressed) return b.second;
  }
  // Reached when the box ended without a click on a listed button.
  return platform::quiet_answer(style);
}

std::optional<std::string> qt_file_dialog_t::run(const platform::file_dialog_request_t& r) {
  QString start = QString::fromStdString(r.initial_dir);
  // "/data" and "a.txt" start at "/data/a.txt"; a name without a folder is passed alone.
  if (!r.file_name.empty()) {
    start = start.isEmpty() ? QString::fromStdString(r.file_name)
                            : start + '/' + QString::fromStdString(r.file_name);
  }
  const QString title = QString::fromStdString(r.title);
  const QString filters = QString::fromStdString(platform::filter_text(r.filters));
  QWidget* parent = QApplication::activeWindow();
  QString chosen;
  if (r.mode == platform::file_dialog_request_t::mode_t::save) {
    QFileDialog::Options options;
    if (!r.confirm_overwrite) options |= QFileDialog::DontConfirmOverwrite;
    chosen = QFileDialog::getSaveFileName(parent, title, start, filters, nullptr, options);
  } else {
    chosen = QFileDialog::getOpenFileName(parent, title, start, filters);
  }
  // Qt returns an empty name when the user cancels.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

void install_qt_dialogs() {
  // Registered by address, so they are static to outlive this call.
  static qt_msgbox_presenter_t presenter;
  static qt_file_dialog_t dialog;
  platform::set_msgbox_presenter(&presenter);
  platform::set_file_dialog(&dialog);
}

}  // namespace platform
