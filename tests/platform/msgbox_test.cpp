#include "platform/file_dialog.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// Answers every box with a fixed button and remembers what it was shown.
class scripted_presenter_t final : public msgbox_presenter_t {
 public:
  struct shown_t {
    std::string caption, text;
    std::uint32_t style;
  };
  // Registers itself on construction and restores the earlier presenter on destruction, so it must
  // not outlive the scope in which it answers.
  explicit scripted_presenter_t(std::int32_t answer) : answer_(answer) {
    previous_ = set_msgbox_presenter(this);
  }
  ~scripted_presenter_t() override { set_msgbox_presenter(previous_); }
  std::int32_t show(const std::string& caption, const std::string& text,
                    std::uint32_t style) override {
    shown.push_back({caption, text, style});
    return answer_;
  }
  std::vector<shown_t> shown;

 private:
  std::int32_t answer_;
  msgbox_presenter_t* previous_;
};

std::string english(std::uint32_t id) { return "text " + std::to_string(id); }

TEST(Msgbox, ShellBoxesCarryTheirIdsAndStyles) {
  const auto boxes = shell_msgboxes();
  // The values are combined flags: 52 at index 4 is 48 + 4, the same style the next test checks as
  // mb_yesno | mb_iconwarning.
  const std::uint32_t styles[shell_msgbox_count] = {16, 16, 16, 48, 52, 48, 0, 48};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Each box owns two consecutive ids, caption first: box 4 has 102008 and 102009.
    EXPECT_EQ(boxes[i].caption_id, 102000 + 2 * i);
    EXPECT_EQ(boxes[i].text_id, 102001 + 2 * i);
    EXPECT_EQ(boxes[i].style, styles[i]);
    EXPECT_EQ(boxes[i].caption, "");
  }
}

TEST(Msgbox, ShowsTheLookedUpTextsThroughThePresenter) {
  auto boxes = shell_msgboxes();
  for (auto& b : boxes) b.apply_texts(english);
  scripted_presenter_t answers(id_no);
  EXPECT_EQ(boxes[msgbox_reset_question].show(), id_no);
  // Fatal on failure, because the lines below index into shown.
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].caption, "text 102008");
  EXPECT_EQ(answers.shown[0].text, "text 102009");
  EXPECT_EQ(answers.shown[0].style, mb_yesno | mb_iconwarning);

  // A language change looks the texts up again.
  boxes[msgbox_reset_question].apply_texts([](std::uint32_t id) { return "neu " + std::to_string(id); });
  boxes[msgbox_reset_question].show();
  EXPECT_EQ(answers.shown[1].caption, "neu 102008");
}

TEST(Msgbox, UnsetTextsShowEmpty) {
  scripted_presenter_t answers(id_ok);
  msgbox_t box;
  box.apply_texts(english);  // no ids: nothing to look up
  EXPECT_EQ(box.show(), id_ok);
  EXPECT_EQ(answers.shown.at(0).caption, "");
  EXPECT_EQ(answers.shown.at(0).text, "");
}

// The program goes on while a box is open and may raise the same box again:
// the copy is not stacked on it but answered with the harmless button. Any
// other box, and the same box once closed, is shown.
TEST(Msgbox, ABoxIsNeverStackedOnACopyOfItself) {
  struct nesting_presenter_t final : msgbox_presenter_t {
    std::vector<std::string> shown;
    std::function<void()> while_open;
    std::int32_t show(const std::string&, const std::string& text, std::uint32_t) override {
      shown.push_back(text);
      // The callback is emptied before it runs. Otherwise the other box shown from inside it would
      // call it again without end.
      if (auto inside = std::exchange(while_open, nullptr)) inside();
      return id_yes;
    }
  } presenter;
  msgbox_presenter_t* previous = set_msgbox_presenter(&presenter);
  const msgbox_t question = [] {
    msgbox_t b(0, 0, mb_yesno);
    b.caption = "Reset settings";
    b.text = "Sure?";
    return b;
  }();
  // Differs from the question in its text alone, so telling the two apart has to take the text
  // into account.
  msgbox_t other = question;
  other.text = "Something else";
  std::vector<std::int32_t> inner;
  presenter.while_open = [&] {
    // No is the answer although the presenter would return Yes, which proves that the presenter
    // was not asked.
    inner.push_back(question.show());  // the copy: not shown, No
    inner.push_back(other.show());     // another box: shown
  };
  EXPECT_EQ(question.show(), id_yes);
  EXPECT_EQ(inner, (std::vector<std::int32_t>{id_no, id_yes}));
  EXPECT_EQ(presenter.shown, (std::vector<std::string>{"Sure?", "Something else"}));
  EXPECT_EQ(question.show(), id_yes);  // closed: shown again
  EXPECT_EQ(presenter.shown.size(), 3u);
  // The presenter is a local object, so it has to be taken out before the test returns.
  set_msgbox_presenter(previous);
}

TEST(Msgbox, WithoutAPresenterTheHarmlessButtonAnswers) {
  struct case_t {
    std::uint32_t style;
    std::int32_t answer;
  };
  const case_t cases[] = {
      {mb_ok | mb_iconerror, id_ok},
      {mb_yesno | mb_iconwarning, id_no},
      {mb_okcancel, id_cancel},
      {mb_yesnocancel | mb_iconquestion, id_cancel},
  };
  // Besides clearing the hook, this checks that no earlier test left a presenter behind.
  ASSERT_EQ(set_msgbox_presenter(nullptr), nullptr);
  for (const case_t& c : cases) {
    // The answer is Cancel where the box has that button, otherwise No, and OK when nothing else
    // is offered.
    EXPECT_EQ(msgbox_t(0, 0, c.style).show(), c.answer) << c.style;
  }
}

TEST(FileDialog, SeamIsReplaceable) {
  file_dialog_request_t req;
  req.mode = file_dialog_request_t::mode_t::save;
  // The built-in dialog behaves as if the user had cancelled.
  EXPECT_EQ(file_dialog().run(req), std::nullopt);

  struct answering_t final : file_dialog_t {
    std::optional<std::string> run(const file_dialog_request_t& r) override {
      return r.initial_dir + "/" + r.file_name;
    }
  } answering;
  EXPECT_EQ(set_file_dialog(&answering), nullptr);
  req.initial_dir = "/data/parameters";
  req.file_name = "car.vtecu";
  EXPECT_EQ(file_dialog().run(req), "/data/parameters/car.vtecu");
  // The setter hands back the dialog that was in place. Clearing it here also keeps a pointer to
  // the local object from staying behind.
  EXPECT_EQ(set_file_dialog(nullptr), &answering);
  EXPECT_EQ(file_dialog().run(req), std::nullopt);
}

}  // namespace
