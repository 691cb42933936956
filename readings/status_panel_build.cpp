// Building the status panel's controls with their ranges, formats and
// colours; no geometry: the layout table places them by object name.
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "lang/localization.h"
#include "lang/text_ids.h"
#include "readings/status_panel.h"
#include "widgets/text_fit.h"
#include "widgets/form_rows.h"
#include "widgets/ab_controls.h"
#include "widgets/edit_panel_picture.h"
#include "widgets/edit.h"
#include "widgets/reading_edit.h"

namespace {

// Gives a new control the object name the layout table looks for and returns the same pointer with
// its own type, so creating, naming and storing fit in one expression.
template <class W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

// Fetches a control the frame brings with it. findChild looks through all levels below top, so the
// control may sit inside a sub-panel, but its class has to match as well as its name. A miss
// throws at once, so no null pointer reaches the members.
template <class W>
W* existing(QWidget* top, const char* name) {
  auto* w = top->findChild<W*>(name);
  if (!w) throw std::logic_error(std::string("status panel: the frame has no ") + name);
  return w;
}

// The OBD link pictures: a diagnostic plug, green with a tick when the car
// answers, grey with a red cross when it does not. Drawn at a size the
// labels scale from.
QPixmap obd_picture(bool linked) {
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor body = linked ? QColor(0x2e, 0x9d, 0x4a) : QColor(0x8a, 0x93, 0x9c);
  QPainterPath plug;
  plug.moveTo(8, 14);
  plug.lineTo(56, 14);
  plug.lineTo(50, 40);
  plug.lineTo(14, 40);
  plug.closeSubpath();
  p.setPen(QPen(body.darker(150), 2));
  p.setBrush(body);
  p.drawPath(plug);
  p.setBrush(QColor(0xf4, 0xf4, 0xf4));
  p.setPen(Qt::NoPen);
  // Pin centres run from 15 to 48.6 in the upper row; the lower row is shifted right by 2 and ends
  // at 50.6, still inside the sloping side of the plug.
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 8; ++k) p.drawEllipse(QPointF(15 + k * 4.8 + row * 2, 21 + row * 9), 1.6, 1.6);
  p.setPen(QPen(body.darker(150), 3));
  p.drawLine(32, 40, 32, 58);
  if (linked) {
    // The tick is drawn twice, the wide white stroke first: the 3 pixel green one on top leaves a
    // white rim of 1 pixel on each side. In the other order the white would cover the green.
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(40, 50, 46, 56);
    p.drawLine(46, 56, 58, 42);
    p.setPen(QPen(QColor(0x1f, 0x7a, 0x36), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(40, 50, 46, 56);
    p.drawLine(46, 56, 58, 42);
  } else {
    p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(40, 44, 56, 60);
    p.drawLine(56, 44, 40, 60);
  }
  return pm;
}

// The tank over the level lamps: a gas cylinder lying on its side.
QPixmap tank_picture() {
  QPixmap pm(69, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 3, 0, 17);
  g.setColorAt(0, QColor(0xe8, 0xec, 0xf0));
  g.setColorAt(0.5, QColor(0x9a, 0xa6, 0xb2));
  g.setColorAt(1, QColor(0x5c, 0x68, 0x74));
  p.setBrush(g);
  p.setPen(QPen(QColor(0x3c, 0x46, 0x50), 1));
  // The corner radius is half the height of 14, which makes both ends fully round.
  p.drawRoundedRect(QRectF(6, 3, 57, 14), 7, 7);
  p.setBrush(QColor(0x3c, 0x46, 0x50));
  p.drawRect(QRectF(31, 0, 7, 3));
  return pm;
}

// The pixmap is stretched to whatever size the label is given, so the pictures need no redrawing
// for another layout.
QLabel* picture_label(QWidget* parent, const char* name, const QPixmap& pm) {
  auto* l = named(new QLabel(parent), name);
  l->setPixmap(pm);
  l->setScaledContents(true);
  return l;
}

// A label whose text, when longer than the label, is drawn in a font just
// small enough to fit: the work times grow with the counters. Never below
// two thirds of its own size nor 9 pixels.
class fit_label_t final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Works on a copy of the font and leaves the label's own untouched: each paint starts again from
  // the full size, so a shorter text grows back, and no font change asks for another repaint from
  // within this one.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    const int room = contentsRect().width();
    const int own = text_fit::pixel_size(f);
    // Two thirds are rounded up and the outer min keeps a small font from being enlarged. An own
    // size of 18 gives 38 / 3 = 12 as the floor, 13 gives 9, and 8 stays 8.
    const int least = std::min(own, std::max(9, (2 * own + 2) / 3));
    // Goes down one pixel at a time until the text fits or the floor is reached; at the floor the
    // text is drawn even if it is still too wide.
    for (int px = own; px > least && QFontMetrics(f).horizontalAdvance(text()) > room;) f.setPixelSize(--px);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), static_cast<int>(alignment()), text());
  }
};

QLabel* caption_label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = named(new QLabel(text, parent), name);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

// The format is a pattern for the figure, such as two decimals for "##0.00"; the signal name comes
// later from apply_texts.
TAbBar* bar(QWidget* parent, const QString& name, double from, double to, const char* format) {
  auto* b = named(new TAbBar(parent), name);
  b->setRange(from, to);
  b->setFormat(format);
  b->setScaleVisible(false);
  return b;
}

}  // namespace

QString status_panel_t::text_of(std::uint32_t n) const { return form_rows::text_of(texts, n); }

// PanelDown has to be set before build() runs, since every lookup starts from it.
status_panel_t::status_panel_t(QWidget* down, page_part_t& s, status_panel_hooks_t h)
    : state(s), hooks(std::move(h)), PanelDown(down) {
  build();
}

status_panel_t::~status_panel_t() = default;

// Looks up the frame's controls first, creates the others under their sub-panels, then wires the
// clicks and fills in the texts. A missing frame control therefore throws before anything has been
// created. The new controls belong to their Qt parents, not to this object.
void status_panel_t::build() {
  // The object names count from 1 and the array from 0: PanelP[0] is "PanelP1".
  for (int k = 0; k < 6; ++k)
    PanelP[static_cast<std::size_t>(k)] = existing<QWidget>(PanelDown, ("PanelP" + std::to_string(k + 1)).c_str());
  BitBtn1 = existing<QPushButton>(PanelDown, "BitBtn1");
  ProgressBar1 = existing<QProgressBar>(PanelDown, "ProgressBar1");
  PanelStatus = existing<QWidget>(PanelDown, "PanelStatus");
  LabelFirmSoft = existing<QLabel>(PanelDown, "LabelFirmSoft");
  QWidget* P1 = PanelP[0];
  QWidget* P2 = PanelP[1];
  QWidget* P3 = PanelP[2];
  QWidget* P4 = PanelP[3];
  QWidget* P5 = PanelP[4];
  QWidget* P6 = PanelP[5];

  // Tank: picture, five lamps each in its own small panel, voltage bar, fuel lamp.
  Image2 = picture_label(P1, "Image2", tank_picture());
  const QColor level_on(0x20, 0xd0, 0x40);
  for (std::size_t k = 0; k < 5; ++k) {
    const QString n = QString::number(k + 1);
    PanelLedPasLev[k] = named(new QWidget(P1), "PanelLedPasLev" + n);
    AbLedPasLev[k] = named(new TAbLED(PanelLedPasLev[k]), "AbLedPasLev" + n);
    // The first lamp is red because level_leds lights it alone at step 0; the four green ones show
    // steps 1 to 4.
    AbLedPasLev[k]->setColorOn(k == 0 ? QColor(0xff, 0x20, 0x20) : level_on);
  }
  PanelLED_BG = named(new QWidget(P1), "PanelLED_BG");
  AbLED_BG = named(new TAbLED(PanelLED_BG), "AbLED_BG");
  AbLED_BG->setColorOn(QColor(0x20, 0xa0, 0xff));
  // Still the built-in letter; apply_texts at the end of build() replaces it.
  BitBtn1->setText(letters.S.c_str());
  LabelPasLevel2 = caption_label(P1, "LabelPasLevel2", QString());
  AbBarPasLevel = bar(P1, "AbBarPasLevel", 0, 5, "##0.00");

  // Engine.
  LabelPasRpm = caption_label(P2, "LabelPasRpm", QString());
  AbBarPasRpm = bar(P2, "AbBarPasRpm", 0, 9999, "##0");
  LabelPasVac = caption_label(P2, "LabelPasVac", QString());
  AbBarPasVacum = bar(P2, "AbBarPasVacum", 0, 3, "##0.00");
  // The symbol is the same in every language, so this caption is missing from the table in
  // apply_texts and stays as set here.
  LabelLambda2 = caption_label(P2, "LabelLambda2", QString::fromUtf8("\u03bb:"));
  AbBarPasL = bar(P2, "AbBarPasL", 0, 1, "##0.00");

  // Cylinders: 1 to 4 in PanelP3, 5 to 8 in PanelP4.
  for (std::size_t k = 0; k < 8; ++k) {
    QWidget* p = k < 4 ? P3 : P4;
    const QString n = QString::number(k + 1);
    LabelPasInj[k] = caption_label(p, "LabelPasInj" + n, n);
    // Petrol and gas bars share the range 0 to 35, so equal times give equal lengths and the two
    // can be compared by eye.
    AbBarPasB[k] = bar(p, "AbBarPasB" + n, 0, 35, "##0.00");
    AbBarPasB[k]->setBarColor(QColor(0xe0, 0x40, 0x30));
    AbColBitBtnPasEmu[k] = named(new TAbColBitBtn(p), "AbColBitBtnPasEmu" + n);
    AbBarPasG[k] = bar(p, "AbBarPasG" + n, 0, 35, "##0.00");
    AbBarPasG[k]->setBarColor(QColor(0x30, 0x90, 0xe0));
  }

  // Pressure and temperatures.
  LabelPasDif = caption_label(P5, "LabelPasDif", QString());
  AbBarPasDifP = bar(P5, "AbBarPasDifP", 0, 3, "##0.00");
  LabelTempG = caption_label(P5, "LabelTempG", QString());
  AbBarPasTg = bar(P5, "AbBarPasTg", -40, 150, "#0");
  LabelTempR = caption_label(P5, "LabelTempR", QString());
  AbBarPasTr = bar(P5, "AbBarPasTr", -40, 150, "#0");

  // OBD: the two pictures at one place, the two trims.
  ImageObdOK = picture_label(P6, "ImageObdOK", obd_picture(true));
  ImageObdBrak = picture_label(P6, "ImageObdBrak", obd_picture(false));
  LabelKorektaST = caption_label(P6, "LabelKorektaST", QString());
  EditObdKST = named(new TReadingEdit(P6), "EditObdKST");
  LabelKorektaLT = caption_label(P6, "LabelKorektaLT", QString());
  EditObdKLT = named(new TReadingEdit(P6), "EditObdKLT");
  // The trims are only displayed: they can be neither edited nor reached by keyboard or mouse
  // focus.
  for (TEdit* e : {EditObdKST, EditObdKLT}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFocusPolicy(Qt::NoFocus);
    // Set at every poll: painted without the panels under it, the frame
    // from a picture.
    widgets::keep_panel_picture(*e);
  }

  // Status line.
  LabelPasStatus = caption_label(PanelStatus, "LabelPasStatus", QString());
  AbLEDStatus = named(new TAbLED(PanelStatus), "AbLEDStatus");
  AbLEDStatus->setColorOn(QColor(0xff, 0x20, 0x20));
  // Stands until the first link text is set.
  LabelCanStatus = caption_label(PanelStatus, "LabelCanStatus", "...");
  LabelWorkTime = named(new fit_label_t(PanelStatus), "LabelWorkTime");
  LabelWorkTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // The order is fixed: seven engine bars, then petrol and gas in turn for each cylinder. Cylinder
  // 1 takes places 7 and 8, cylinder 8 takes 21 and 22, which fills all 23 of live_bars.
  live_bars_ = {AbBarPasLevel, AbBarPasRpm, AbBarPasVacum, AbBarPasL, AbBarPasDifP, AbBarPasTg, AbBarPasTr};
  for (std::size_t k = 0; k < 8; ++k) {
    live_bars_[7 + 2 * k] = AbBarPasB[k];
    live_bars_[8 + 2 * k] = AbBarPasG[k];
  }

  // The hook is tested at the click, so an empty one makes the lamp do nothing. Having this object
  // as the context ends the connection when it is destroyed, which happens before the widgets go;
  // the captured pointer is then never used late.
  QObject::connect(AbLEDStatus, &TAbLED::clicked, this, [this] {
    if (hooks.show_diagnostic) hooks.show_diagnostic();
  });
  for (std::size_t k = 0; k < 8; ++k) {
    TAbColBitBtn* b = AbColBitBtnPasEmu[k];
    // Passes the button itself along, so one handler can serve all eight and tell them apart.
    QObject::connect(b, &TAbColBitBtn::clicked, this, [this, b] { AbColBitBtnPasEmuClick(b); });
  }
  // Has to come last, as it writes to the controls created above. It also puts the no-connection
  // text on the status lamp, since no live answer has been seen yet.
  apply_texts({});
}

// Can be called again for each language change. The text source is stored first because text_of
// reads it, and the letters are renewed before any label composed from them. Controls that are
// null are passed over.
void status_panel_t::apply_texts(const std::function<QString(std::uint32_t)>& text) {
  texts = text;
  // The cache compares figures only, so with unchanged figures it would keep returning the old
  // wording. The OBD and trim caches can stay: their texts contain no letters.
  work_time_text_ = {};  // composed with the old letters
  const auto s = [&](std::uint32_t id) { return text_of(id).toStdString(); };
  // Filled by position, so the order must follow the fields of letters_t: F, S, P, G, h, m,
  // percent.
  letters = {s(txt::panel_letter_f), s(txt::panel_letter_s), s(txt::panel_letter_p), s(txt::panel_letter_g),
             s(txt::unit_h),         s(txt::unit_min),       s(txt::unit_percent)};
  if (BitBtn1) BitBtn1->setText(QString::fromStdString(letters.S));
  for (TAbColBitBtn* b : AbColBitBtnPasEmu) {
    if (!b) continue;
    b->setOffText(text_of(txt::emu_off));
    b->setOnText(text_of(txt::emu_on));
    b->setToolTip(text_of(txt::emu_petrol_hint));
  }
  const std::pair<QLabel*, std::uint32_t> captions[] = {
      {LabelPasLevel2, txt::panel_level},      {LabelPasRpm, txt::panel_rpm},
      {LabelPasVac, txt::panel_vacuum},        {LabelPasDif, txt::panel_pres_diff},
      {LabelTempG, txt::panel_gas_temp},       {LabelTempR, txt::panel_reducer_temp},
      {LabelKorektaST, txt::panel_short_trim}, {LabelKorektaLT, txt::panel_long_trim},
      {LabelPasStatus, txt::panel_status}};
  for (const auto& [label, id] : captions)
    if (label) label->setText(text_of(id));
  // Each bar's signal name.
  const std::pair<TAbBar*, std::uint32_t> names[] = {
      {AbBarPasLevel, txt::value_gas_level},   {AbBarPasRpm, txt::value_rpm},
      {AbBarPasVacum, txt::value_vacuum},      {AbBarPasL, txt::value_lambda},
      {AbBarPasDifP, txt::value_gas_pressure}, {AbBarPasTg, txt::value_gas_temp},
      {AbBarPasTr, txt::value_reducer_temp}};
  for (const auto& [b, id] : names)
    if (b) b->setName(text_of(id));
  for (std::size_t k = 0; k < 8; ++k) {
    // Counts up from the id of cylinder 1, which requires the eight ids of each fuel to be
    // consecutive and in cylinder order.
    if (AbBarPasB[k]) AbBarPasB[k]->setName(text_of(txt::value_petrol_inj_1 + static_cast<std::uint32_t>(k)));
    if (AbBarPasG[k]) AbBarPasG[k]->setName(text_of(txt::value_gas_inj_1 + static_cast<std::uint32_t>(k)));
  }
  if (EditObdKST) EditObdKST->setToolTip(text_of(txt::value_short_trim));
  if (EditObdKLT) EditObdKLT->setToolTip(text_of(txt::value_long_trim));
  if (LabelWorkTime) LabelWorkTime->setToolTip(text_of(txt::panel_work_time_hint));
  // The labels composed from the letters take the new ones at once, not
  // only with the next connection or frame.
  if (LabelFirmSoft && LabelWorkTime) show_composed_texts();
  // Without live readings the status word is the no-connection text, which
  // no frame will rewrite in the new language.
  if (AbLEDStatus && (!live_seen || stale)) AbLEDStatus->setCaption(text_of(status_panel::text_no_connection));
}
