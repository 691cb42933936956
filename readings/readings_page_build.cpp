// Building the readings page: every control with its parent, range, unit,
// format and colours. No geometry here: the layout table places the controls
// by object name.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>

#include <algorithm>

#include "lang/localization.h"
#include "lang/text_ids.h"
#include "readings/readings_page.h"
#include "readings/readings_rules.h"
#include "widgets/form_rows.h"
#include "widgets/ab_controls.h"
#include "widgets/choice_box.h"
#include "widgets/wheel_guard.h"

namespace {

// 0x00BBGGRR as the form gives its colours.
QColor form_colour(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The selectors' trace colours, in selector order.
constexpr std::uint32_t trace_colours[4] = {0x008000, 0x0000FF, 0x000000, 0xFF0000};

template <class T>
T* make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Caption labels of the instruments, by text id.
struct caption_row_t {
  QLabel* readings_page_t::*member;
  const char* name;
  std::uint32_t text;
};
const caption_row_t caption_rows[] = {
    {&readings_page_t::LabelOdT, "LabelOdT", txt::readings_temperature},
    {&readings_page_t::LabelOdTR, "LabelOdTR", txt::readings_temp_regulator},
    {&readings_page_t::LabelOdTg, "LabelOdTg", txt::readings_temp_gas},
    {&readings_page_t::LabelOdLevel, "LabelOdLevel", txt::readings_level},
    {&readings_page_t::LabelOdInj, "LabelOdInj", txt::readings_injectors},
    {&readings_page_t::LabelOdInjB, "LabelOdInjB", txt::readings_inj_petrol},
    {&readings_page_t::LabelOdInjG, "LabelOdInjG", txt::readings_inj_gas},
    {&readings_page_t::LabelOdLambda, "LabelOdLambda", txt::readings_lambda},
};

}  // namespace

void TLegendLabel::paintEvent(QPaintEvent* e) {
  const QString t = text();
  QFont f = font();
  f.setBold(true);  // the legends' style sheet makes them bold
  const int room = contentsRect().width() - 4;  // clear of the box beside it
  shown_font_ = f;
  if (t.isEmpty() || QFontMetrics(f).horizontalAdvance(t) <= room) {
    QLabel::paintEvent(e);
    return;
  }
  // Shrink to fit, never below two thirds of its size nor 9 pixels: beside
  // the other legends and the channel boxes it must not read far smaller.
  const int own = QFontInfo(f).pixelSize();
  const int least = std::min(own, std::max(9, (2 * own + 2) / 3));
  for (int px = own - 1; px >= least; --px) {
    f.setPixelSize(px);
    if (QFontMetrics(f).horizontalAdvance(t) <= room) break;
  }
  shown_font_ = f;
  QPainter p(this);
  p.setFont(f);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect(), static_cast<int>(alignment()), t);
}

QString readings_page_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts_, n); }

readings_page_t::readings_page_t(QWidget* tab, page_part_t& s, readings_page_hooks_t h)
    : state(s), hooks(std::move(h)), TabReadings(tab) {
  build();
}

readings_page_t::~readings_page_t() = default;

void readings_page_t::build() {
  PanelReadings = make<QFrame>(TabReadings, "PanelReadings");
  PanelScope = make<QFrame>(TabReadings, "PanelScope");
  PanelReadings->setFrameShape(QFrame::StyledPanel);
  PanelScope->setFrameShape(QFrame::NoFrame);
  PanelScope->setAutoFillBackground(true);
  QWidget* R = PanelReadings;

  // Build order is the paint order: captions under nothing, instruments next.
  for (const caption_row_t& c : caption_rows) {
    QLabel* l = make<QLabel>(R, c.name);
    l->setAlignment(Qt::AlignCenter);
    this->*c.member = l;
  }
  LabelOdT->setStyleSheet("font-weight: bold;");
  LabelOdInj->setStyleSheet("font-weight: bold;");
  LabelOdLevel->setStyleSheet("font-weight: bold;");
  for (QLabel* l : {LabelOdInjB, LabelOdInjG, LabelOdLambda}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  const QColor deep_red(190, 30, 30), deep_blue(30, 80, 190);
  AbThermometer1 = make<TAbThermometer>(R, "AbThermometer1");
  AbThermometer2 = make<TAbThermometer>(R, "AbThermometer2");
  for (TAbThermometer* t : {AbThermometer1, AbThermometer2}) {
    t->setRange(-20, 120);
    t->setUnit(QString::fromUtf8("\xC2\xB0" "C"));
  }
  AbThermometer1->setColumnColor(deep_red);
  AbThermometer2->setColumnColor(deep_blue);

  AbBarOdTR = make<TAbBar>(R, "AbBarOdTR");
  AbBarOdTg = make<TAbBar>(R, "AbBarOdTg");
  for (TAbBar* b : {AbBarOdTR, AbBarOdTg}) {
    b->setRange(-40, 150);
    b->setFormat("#0");
    b->setUnit(QString::fromUtf8("\xC2\xB0" "C"));
  }
  AbBarOdTR->setBarColor(deep_red);
  AbBarOdTg->setBarColor(deep_blue);

  AbBarOdRez = make<TAbBar>(R, "AbBarOdRez");
  AbBarOdRez->setRange(0, 5);
  AbBarOdRez->setFormat("##0.00");
  AbBarOdRez->setUnit("V");
  for (int k = 0; k < 5; ++k) {
    TAbLED* led = make<TAbLED>(R, ("AbLEDOdPoz" + std::to_string(k)).c_str());
    led->setColorOn(form_colour(k == 0 ? 0x0000FF : 0xFF0000));
    AbLEDOdPoz[static_cast<std::size_t>(k)] = led;
  }

  AbHBarInjBenz = make<TAbHBar>(R, "AbHBarInjBenz");
  AbHBarInjGaz = make<TAbHBar>(R, "AbHBarInjGaz");
  for (TAbHBar* b : {AbHBarInjBenz, AbHBarInjGaz}) {
    b->setRange(0, 25);
    b->setFormat("#0.00");
    b->setUnit("ms");
  }
  AbHBarInjBenz->setBarColor(QColor(200, 120, 20));
  AbHBarInjGaz->setBarColor(QColor(30, 150, 60));
  AbBarLambda = make<TAbBar>(R, "AbBarLambda");
  AbBarLambda->setRange(0, 1);
  AbBarLambda->setFormat("#0.00");
  AbBarLambda->setUnit("V");
  AbBarLambda->setBarColor(QColor(120, 60, 170));

  Ab270MeterRPM = make<TAb270Meter>(R, "Ab270MeterRPM");
  Ab270MeterRPM->setRange(0, 8);
  Ab270MeterRPM->setUnit("RPMx1000");
  Ab270MeterRPM->setFormat("#0.0");
  Ab270MeterRPM->setSectors({{0, 749, QColor(250, 250, 250)}, {750, 1000, QColor(230, 60, 50)}});
  Ab180MeterDIFP = make<TAb180Meter>(R, "Ab180MeterDIFP");
  Ab180MeterDIFP->setRange(0.001, 3);
  Ab180MeterDIFP->setFormat("##0.00");
  Ab180MeterDIFP->setUnit("bar");

  // The scope: axis boxes and the trace box first, legends and selectors on top.
  QWidget* S = PanelScope;
  LabelOscLegend1 = make<TLegendLabel>(S, "LabelOscLegend1");
  PaintBoxAxis12 = make<TPaintBox>(S, "PaintBoxAxis12");
  LabelOscLegend2 = make<TLegendLabel>(S, "LabelOscLegend2");
  PaintBoxScope = make<TPaintBox>(S, "PaintBoxScope");
  for (int n = 0; n < 4; ++n) {
    // The closed box shows its choice whole in a smaller font where a
    // translated choice is wider than the selector.
    auto* box = make<choice_box_t>(S, ("ComboBoxOsc" + std::to_string(n + 1)).c_str());
    widgets::wheel_needs_focus(box);
    for (int item = 0; item <= readings::osc_channel_count; ++item) box->addItem(QString());
    QPalette p = box->palette();
    p.setColor(QPalette::Text, form_colour(trace_colours[n]));
    p.setColor(QPalette::ButtonText, form_colour(trace_colours[n]));
    box->setPalette(p);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    box->setStyleSheet(QString("QComboBox { color: %1; font-weight: bold; }").arg(form_colour(trace_colours[n]).name()));
    ComboBoxOsc[static_cast<std::size_t>(n)] = box;
    connect(box, &QComboBox::activated, this, [this, box] { ComboBoxOscChange(box); });
  }
  LabelOscLegend3 = make<TLegendLabel>(S, "LabelOscLegend3");
  PaintBoxAxis34 = make<TPaintBox>(S, "PaintBoxAxis34");
  LabelOscLegend4 = make<TLegendLabel>(S, "LabelOscLegend4");
  for (QLabel* l : {LabelOscLegend1, LabelOscLegend2, LabelOscLegend3, LabelOscLegend4}) {
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet("font-weight: bold;");
    l->raise();
  }
  for (QComboBox* c : ComboBoxOsc) c->raise();
  apply_texts({});
}

void readings_page_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  texts_ = text;
  for (const caption_row_t& c : caption_rows) (this->*c.member)->setText(text_of(c.text));
  // The instruments' units: the dials name their reading, the injection bars
  // show the time unit in brackets.
  Ab270MeterRPM->setUnit(text_of(txt::readings_rpm_meter));
  Ab180MeterDIFP->setUnit(text_of(txt::readings_pressure_meter));
  for (TAbHBar* b : {AbHBarInjBenz, AbHBarInjGaz}) b->setUnit("[" + text_of(txt::unit_ms) + "]");
  AbBarLambda->setUnit(text_of(txt::unit_volt));
  // Items are replaced in place, so each selector keeps its choice.
  for (QComboBox* box : ComboBoxOsc)
    for (const readings::osc_channel_row_t& r : readings::osc_channel_rows())
      box->setItemText(r.id, text_of(r.item_text));
}
