// Building the adaptation page: its controls with their looks, no geometry
// (the page's layout table places them by object name).
#include <QFrame>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "adaptation/adaptation_page.h"
#include "lang/localization.h"
#include "layout/widget_layout.h"
#include "widgets/form_rows.h"
#include "widgets/ab_common.h"
#include "widgets/ab_controls.h"
#include "widgets/shape.h"

namespace {

// W must take its parent as the first constructor argument; a Qt parent then deletes the widget
// with its other children. The object name matters twice: the layout table finds the control by
// it, and so do the #name selectors in the style sheets.
template <class W, class... Args>
W* make(QWidget* parent, const char* name, Args&&... args) {
  auto* w = new W(parent, std::forward<Args>(args)...);
  w->setObjectName(name);
  return w;
}

// The name goes in as an id selector, so the rules match that one button. The multi-argument arg
// fills %1 to %4 in a single pass. Hovering widens the edge from 1 to 2 pixels; pressing swaps the
// gradient for the bottom colour and moves the caption down through the padding.
QString button_style(const char* name, const char* top, const char* bottom, const char* edge) {
  return QString(
             "QPushButton#%1 { color: white; border: 1px solid %4; border-radius: 7px;"
             " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3); }"
             "QPushButton#%1:hover { border: 2px solid %4; }"
             "QPushButton#%1:pressed { background: %3; padding-top: 3px; }"
             "QPushButton#%1:focus { outline: none; }")
      .arg(name, top, bottom, edge);
}

// Changes a copy of the widget's current font, so family and size stay as they were.
void bold(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

}  // namespace

// A layout height of 13 gives 14; with no height yet the result stays 0, which tells paintEvent to
// use the plain font.
int TStaticText::shownFontHeight() const {
  const int h = font_height(this);
  return h > 0 ? h + 1 : 0;
}

// Replaces QLabel's own drawing. The larger font is set on the painter only, so the widget's font
// keeps the size its layout gave it and the extra pixel does not add up from one paint to the
// next.
void TStaticText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = shownFontHeight();
  p.setFont(h > 0 ? ab_font_with_height(font(), h, font()) : font());
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

// The three arguments are the chunk's gradient stops from top to bottom; the trough around it
// looks the same in both cases.
QString adaptation_page_t::progress_style(bool failed) {
  return QString(
             "QProgressBar { border: 1px solid #6e7882; border-radius: 4px;"
             " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c9ced4, stop:1 #eef0f2); }"
             "QProgressBar::chunk { border-radius: 3px;"
             " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.5 %2, stop:1 %3); }")
      .arg(failed ? "#f0a19a" : "#8fdc9c", failed ? "#c8463c" : "#3fa85a", failed ? "#8e2a23" : "#2a7d40");
}

QString adaptation_page_t::text_of(std::uint32_t id) const { return form_rows::text_of(texts_, id); }

// Runs once, from the constructor, and sets the control pointers the rest of the page relies on.
// Captions are left empty here, because apply_texts fills them and does so again at each change of
// language.
void adaptation_page_t::build() {
  QWidget* tab = TabAdaptation;
  ButtonAdaptacjaStart = make<QPushButton>(tab, "ButtonAdaptacjaStart");
  ButtonAdaptacjaStop = make<QPushButton>(tab, "ButtonAdaptacjaStop");
  ButtonAdaptNext = make<QPushButton>(tab, "ButtonAdaptNext");
  ButtonAdaptacjaStart->setStyleSheet(button_style("ButtonAdaptacjaStart", "#63c97c", "#2b8443", "#1c5e2f"));
  ButtonAdaptNext->setStyleSheet(button_style("ButtonAdaptNext", "#5c9fe0", "#2a61a6", "#1b4276"));
  ButtonAdaptacjaStop->setStyleSheet(button_style("ButtonAdaptacjaStop", "#e8746a", "#b0302a", "#7c1d19"));
  for (QPushButton* b : {ButtonAdaptacjaStart, ButtonAdaptacjaStop, ButtonAdaptNext}) {
    // Without keyboard focus a button cannot be set off by a stray Space while the fitter is
    // working elsewhere in the window.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    bold(b);
  }
  // Matches the idle state, where START stands alone; render shows these two when the wizard's
  // view asks for them.
  ButtonAdaptNext->hide();
  ButtonAdaptacjaStop->hide();

  ProgressBarAdaptacja = make<QProgressBar>(tab, "ProgressBarAdaptacja");
  // The same 0..15 scale that adaptation::progress returns, so an outcome state, which gives 15,
  // fills the bar.
  ProgressBarAdaptacja->setRange(0, adaptation::progress_max);
  ProgressBarAdaptacja->setValue(0);
  ProgressBarAdaptacja->setTextVisible(false);
  ProgressBarAdaptacja->setStyleSheet(progress_style(false));

  // The step text in a window of its own, like an instrument's display.
  RichEditAdapt = make<QLabel>(tab, "RichEditAdapt");
  RichEditAdapt->setAlignment(Qt::AlignCenter);
  RichEditAdapt->setWordWrap(true);
  // Stops QLabel from guessing whether a translated text is markup, so characters such as < appear
  // as written.
  RichEditAdapt->setTextFormat(Qt::PlainText);
  RichEditAdapt->setTextInteractionFlags(Qt::TextSelectableByMouse);
  RichEditAdapt->setMargin(18);
  RichEditAdapt->setStyleSheet(
      "QLabel#RichEditAdapt { color: #17324d; border: 2px solid #7d8893; border-radius: 6px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdf7, stop:1 #e9ecdf); }");

  // The %1 takes the panel's object name. Selecting by name is needed because QLabel is itself a
  // QFrame: a plain QFrame rule would put the border and gradient on the labels inside the panel
  // too.
  const char* panel_style =
      "QFrame#%1 { border: 1px solid #7d8893; border-radius: 6px;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f8, stop:1 #d8dde2); }";
  PanelAdaptInjT = make<QFrame>(tab, "PanelAdaptInjT");
  PanelAdaptInjT->setStyleSheet(QString(panel_style).arg("PanelAdaptInjT"));
  // Each shape is made ahead of its labels because Qt stacks later siblings on top; made
  // afterwards, its white fill could cover the figure.
  Shape67 = make<TShape>(PanelAdaptInjT, "Shape67");
  LabelAdaptInjTPetr = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTPetr");
  LabelAdaptInjTPetrV = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTPetrV");
  LabelAdaptInjTPetrU = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTPetrU");
  Shape68 = make<TShape>(PanelAdaptInjT, "Shape68");
  LabelAdaptInjTGas = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTGas");
  LabelAdaptInjTGasV = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTGasV");
  LabelAdaptInjTGasU = make<QLabel>(PanelAdaptInjT, "LabelAdaptInjTGasU");
  // Each mean in a white window on a rule of its fuel's colour.
  const std::pair<TShape*, tcolor> rows[] = {{Shape67, rgb_color(0xc8, 0x78, 0x14)},
                                             {Shape68, rgb_color(0x1e, 0x96, 0x3c)}};
  for (const auto& [shape, colour] : rows) {
    shape->setPenColor(colour);
    shape->setPenWidth(2);
    shape->setBrushColor(clWhite);
  }
  for (QLabel* l : {LabelAdaptInjTPetr, LabelAdaptInjTGas}) {
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet("color: #2f3a45; background: transparent;");
  }
  // Aligned right, so the decimals hold their place when a mean goes from 9.99 to 10.00 and the
  // figure ends next to its unit.
  for (QLabel* l : {LabelAdaptInjTPetrV, LabelAdaptInjTGasV}) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet("color: #102a44; background: transparent;");
    bold(l);
  }
  for (QLabel* l : {LabelAdaptInjTPetrU, LabelAdaptInjTGasU}) {
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet("color: #5b6672; background: transparent;");
  }

  PanelAdaptNozzle = make<QFrame>(tab, "PanelAdaptNozzle");
  PanelAdaptNozzle->setStyleSheet(QString(panel_style).arg("PanelAdaptNozzle"));
  StaticTextAdaptNozzle = make<TStaticText>(PanelAdaptNozzle, "StaticTextAdaptNozzle");
  StaticTextAdaptNozzle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  StaticTextAdaptNozzle->setStyleSheet("color: #2f3a45; background: transparent;");
  bold(StaticTextAdaptNozzle);
  AbBarAdaptNozzle = make<TAbBar>(PanelAdaptNozzle, "AbBarAdaptNozzle");
  // The bar only points: no value text, the verdict shows below it.
  AbBarAdaptNozzle->setFormat(QString());
  const QColor wrong = to_qcolor(0x6666FF), right = to_qcolor(0x82FF82);
  // The sectors are 0..249, 250..750 and 751..1000. They use the same two constants as
  // nozzle_verdict, so the colour under the pointer and the word below it agree; change the limits
  // there and not here.
  AbBarAdaptNozzle->setSectors({{0, adaptation::normal_from_digit - 1, wrong},
                                {adaptation::normal_from_digit, adaptation::normal_to_digit, right},
                                {adaptation::normal_to_digit + 1, 1000, wrong}});
  // A first range, -1.35 to 0.45, for a fuel other than natural gas. render replaces it once the
  // wizard's view holds a different one.
  const adaptation::nozzle_range_t r = adaptation::nozzle_range(false);
  AbBarAdaptNozzle->setRange(r.from, r.to);
  LabelAdaptNozzleStatus = make<QLabel>(PanelAdaptNozzle, "LabelAdaptNozzleStatus");
  LabelAdaptNozzleStatus->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  bold(LabelAdaptNozzleStatus);
  // Hiding the panel hides its children as well. It stays away until the wizard has 16 usable
  // samples on gas.
  PanelAdaptNozzle->hide();
}
