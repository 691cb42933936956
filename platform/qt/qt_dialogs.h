// The real message box and file dialogs, Qt's, behind the seams of
// platform/msgbox.h and platform/file_dialog.h.
#pragma once

#include "platform/file_dialog.h"
#include "platform/msgbox.h"

class QMessageBox;

namespace platform {

// A Windows-style message box: buttons, icon and default button from the
// style word; the answer as its button id (1 OK, 2 Cancel, 6 Yes, 7 No).
// Closing the box gives the answer of its Cancel, No or OK button, in this
// order of preference. Modal for the whole application.
class qt_msgbox_presenter_t final : public platform::msgbox_presenter_t {
 public:
  std::int32_t show(const std::string& caption, const std::string& text,
                    std::uint32_t style) override;
};

// Builds the box that show() runs, not yet shown; for tests and callers that
// need to decorate it.
QMessageBox* make_message_box(const std::string& caption, const std::string& text,
                              std::uint32_t style);

// Qt's open and save dialogs.
class qt_file_dialog_t final : public platform::file_dialog_t {
 public:
  std::optional<std::string> run(const platform::file_dialog_request_t& request) override;
};

// Installs both for the rest of the run.
void install_qt_dialogs();

}  // namespace platform
