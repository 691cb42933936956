/*
 * Ties the wizard to its widgets. Clicks, fresh ticks and broadcasts go into the wizard, which
 * changes its view, and render then copies that view to the controls. Drawing can be left out:
 * gather moves the wizard on without touching a widget, for ticks while the page is out of sight.
 * render compares before it sets, and shown_ remembers what the built strings were made from, so
 * frequent polls cost little.
 */
#include "adaptation/adaptation_page.h"

#include <QProgressBar>
#include <QPushButton>

#include <utility>

#include "lang/text_ids.h"
#include "platform/float_format.h"
#include "widgets/ab_controls.h"
#include "widgets/colors.h"

namespace {

// isHidden is the widget's own flag. isVisible would also be false while the tab around it is out
// of sight, and then each poll would call setVisible again.
void set_shown(QWidget* w, bool shown) {
  if (w->isHidden() == shown) w->setVisible(shown);
}

void set_text(QLabel* l, const QString& s) {
  if (l->text() != s) l->setText(s);
}

QString ms_text(double ms) { return QString::fromStdString(platform::format_float("#0.00 ", ms)); }

// Indexed by the nozzle verdict: 0, 1, 2.
constexpr std::uint32_t size_word_ids[] = {txt::adapt_too_small, txt::adapt_normal, txt::adapt_too_big};

}  // namespace

// The wizard is made with empty hooks and gets lambdas here that look up the page's own hook at
// call time, so an unset one is skipped. build must run before connect_handlers and apply_texts,
// since both dereference the controls it makes.
adaptation_page_t::adaptation_page_t(QWidget* tab, page_part_t& s, adaptation_page_hooks_t h,
                                     adaptation_link_t& link)
    : state(s), hooks(std::move(h)), wizard(s, link, {}), TabAdaptation(tab) {
  // The wizard wrote the enrichment, offset and working pressure, and the
  // cylinder time (in the parameters page's B0 group).
  wizard.hooks.mapping_reload = [this] {
    if (hooks.mapping) hooks.mapping(mapping_dirty::settings_changed);
  };
  wizard.hooks.params_reload = [this] {
    if (hooks.parameters) hooks.parameters(params_dirty::B0);
  };
  wizard.hooks.no_connection = [this] {
    if (hooks.no_connection) hooks.no_connection();
  };
  build();
  connect_handlers();
  apply_texts({});
}

adaptation_page_t::~adaptation_page_t() = default;

void adaptation_page_t::connect_handlers() {
  // The handler is wrapped in a closure so that the guarded hook can run it in its own
  // surroundings. Passing this as the context object ends the connections with the page.
  const auto bind = [this](QPushButton* b, void (adaptation_page_t::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] {
      const std::function<void()> run = [this, handler] { (this->*handler)(); };
      if (hooks.guarded)
        hooks.guarded(run);
      else
        run();
    });
  };
  bind(ButtonAdaptacjaStart, &adaptation_page_t::ButtonAdaptacjaStartClick);
  bind(ButtonAdaptacjaStop, &adaptation_page_t::ButtonAdaptacjaStopClick);
  bind(ButtonAdaptNext, &adaptation_page_t::ButtonAdaptNextClick);
}

void adaptation_page_t::init() {
  wizard.init();
  render();
}

void adaptation_page_t::update() {
  wizard.update();
  render();
}

void adaptation_page_t::tick(const tick_status_t& ts) {
  gather(ts);
  if (fresh_frame(ts)) show_live();
}

// Ticks that fail fresh_frame do not reach the wizard, so its sample counts and cylinder steps
// advance per fresh frame and not per call.
void adaptation_page_t::gather(const tick_status_t& ts) {
  if (fresh_frame(ts)) wizard.tick(ts.frame_bits);
}

void adaptation_page_t::ButtonAdaptacjaStartClick() {
  // Without the hook the flags read as 0, no replay, and the wizard decides on is_online alone.
  wizard.start_click(hooks.trip_flags ? hooks.trip_flags() : 0);
  render();
}

void adaptation_page_t::ButtonAdaptacjaStopClick() {
  wizard.stop_click();
  render();
}

void adaptation_page_t::ButtonAdaptNextClick() {
  wizard.next_click();
  render();
}

// Asks only; a true answer does not stop the run, so the caller still has to call end_run.
bool adaptation_page_t::ask_before_close() {
  if (!wizard.running()) return true;
  return msgbox_close_running.show() == platform::id_yes;
}

void adaptation_page_t::end_run() {
  // The run may have ended while the question was open; STOP then does nothing.
  if (wizard.running()) ButtonAdaptacjaStopClick();
}

// An empty function keeps the texts given earlier; the constructor uses this to fill the captions
// before a language is handed in.
void adaptation_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  if (text) texts_ = text;
  ButtonAdaptacjaStart->setText(text_of(txt::adapt_start));
  ButtonAdaptacjaStop->setText(text_of(txt::adapt_stop));
  ButtonAdaptNext->setText(text_of(txt::adapt_next));
  StaticTextAdaptNozzle->setText(text_of(txt::adapt_injector_size));
  LabelAdaptInjTPetr->setText(text_of(txt::readings_inj_petrol));
  LabelAdaptInjTGas->setText(text_of(txt::readings_inj_gas));
  const QString unit = "[" + text_of(txt::unit_ms) + "]";
  LabelAdaptInjTPetrU->setText(unit);
  LabelAdaptInjTGasU->setText(unit);
  msgbox_close_running.apply_texts([this](std::uint32_t id) { return text_of(id).toStdString(); });
  shown_ = {};  // the words are another language's
  render();
}

void adaptation_page_t::render() {
  const adaptation_view_t& v = wizard.view;
  const std::uint32_t id = adaptation::text_id(v.text_state);
  // step is a signed 64-bit value, so its initial -1 equals no 32-bit id and the first render
  // writes the text even for id 0, which shows as an empty line.
  if (shown_.step != id) {
    shown_.step = id;
    set_text(RichEditAdapt, id ? text_of(id) : QString());
  }
  if (ProgressBarAdaptacja->value() != v.progress) ProgressBarAdaptacja->setValue(v.progress);
  const int failed = adaptation::failure(v.text_state) ? 1 : 0;
  if (shown_.failed != failed) {
    shown_.failed = failed;
    const QString bar_style = progress_style(failed);
    if (ProgressBarAdaptacja->styleSheet() != bar_style) ProgressBarAdaptacja->setStyleSheet(bar_style);
  }
  set_shown(ButtonAdaptacjaStart, v.start_shown);
  set_shown(ButtonAdaptNext, v.next_shown);
  set_shown(ButtonAdaptacjaStop, v.stop_shown);
  set_text(LabelAdaptInjTPetrV, ms_text(v.petrol_ms));
  set_text(LabelAdaptInjTGasV, ms_text(v.gas_ms));

  // The range goes in ahead of the value, so the pointer is placed on the same range the verdict
  // was worked out from.
  if (AbBarAdaptNozzle->valueFrom() != v.nozzle_range.from || AbBarAdaptNozzle->valueTo() != v.nozzle_range.to)
    AbBarAdaptNozzle->setRange(v.nozzle_range.from, v.nozzle_range.to);
  if (v.nozzle_shown) {
    if (AbBarAdaptNozzle->value() != static_cast<double>(v.nozzle_value)) AbBarAdaptNozzle->setValue(v.nozzle_value);
    // Anything outside 0..2 falls back to 0, which keeps the index inside size_word_ids.
    const int k = v.nozzle_verdict >= 0 && v.nozzle_verdict < 3 ? v.nozzle_verdict : 0;
    if (shown_.verdict != k) {
      shown_.verdict = k;
      set_text(LabelAdaptNozzleStatus, text_of(size_word_ids[k]));
      const QString colour = to_qcolor(k == 1 ? clGreen : clMaroon).name();
      const QString style = "background: transparent; color: " + colour + ";";
      if (LabelAdaptNozzleStatus->styleSheet() != style) LabelAdaptNozzleStatus->setStyleSheet(style);
    }
  }
  // Last, so that the panel appears with its value and word already in place.
  set_shown(PanelAdaptNozzle, v.nozzle_shown);
}
