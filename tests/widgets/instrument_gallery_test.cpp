// Every instrument control in one window, rendered to a picture in the build
// folder for a look at how they draw.
#include "widgets/ab_controls.h"

#include "tests/widgets/test_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

// Places a 12 px label at fixed window coordinates. The parent owns it, so callers can ignore the
// returned pointer. The label is w wide and 16 high, which is why the two longest captions pass a
// larger width than the default 160.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 160) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPixelSize(12);
  l->setFont(f);
  l->setGeometry(x, y, w, 16);
  return l;
}

}  // namespace

// Builds the controls as children of one window on the stack, which deletes them when the test
// ends. There is no layout: positions are absolute pixels, so moving or resizing one control means
// checking its neighbours by hand. The picture is for the eye; the assertions at the end only
// check its size, its variety of colours and that it was saved.
TEST(InstrumentGallery, ShowsEveryControl) {
  // Qt needs its application object before the first QWidget is built, so this call stays ahead of
  // the window.
  widgets_test_app();
  QWidget window;
  window.resize(1040, 700);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, QColor(226, 228, 232));
  window.setPalette(pal);
  window.setAutoFillBackground(true);
  QFont font("Calibri");
  font.setPixelSize(13);
  // Children inherit this font unless they set their own. Qt substitutes another family where this
  // one is not installed, so text can differ between machines.
  window.setFont(font);

  // Created first so that it lies at the bottom: siblings made later are drawn over it. Its size
  // repeats the window's and has to change with it.
  auto* back = new TAbGradient(&window);
  back->setGeometry(0, 0, 1040, 700);
  back->setColorFrom(QColor(214, 218, 224));
  back->setColorTo(QColor(244, 245, 247));
  back->setGradientStyle(TAbGradient::style_t::vertical);

  // Dials and thermometers of the readings page.
  auto* rpm = new TAb270Meter(&window);
  rpm->setGeometry(20, 30, 220, 200);
  rpm->setRange(0, 8);
  rpm->setUnit("RPMx1000");
  rpm->setFormat("#0.00");
  rpm->setUnitFontHeight(18);
  rpm->setScaleFontHeight(22);
  // Sector bounds are thousandths of the range, not readings: 810 on 0..8 is 6.48 and 690 is 5.52.
  // The value 2.85 falls at about 356, outside both sectors.
  rpm->setSectors({{810, 1000, QColor(230, 50, 40)}, {690, 809, QColor(250, 200, 40)}});
  rpm->setValue(2.85);
  caption(&window, "TAb270Meter", 20, 8);

  auto* difp = new TAb180Meter(&window);
  difp->setGeometry(260, 30, 217, 123);
  difp->setRange(0.001, 3);
  difp->setUnit("bar");
  difp->setFormat("##0.00");
  difp->setUnitFontHeight(24);
  difp->setScaleFontHeight(16);
  // For this range and tick limit the scale logic test expects steps of 0.5 from 0 to 3, with the
  // 0 labelled although the range starts at 0.001.
  difp->setMaxMajorTicks(6);
  difp->setSectors({{0, 100, QColor(250, 200, 40)}, {834, 1000, QColor(230, 50, 40)}});
  difp->setValue(1.18);
  caption(&window, "TAb180Meter", 260, 8);

  auto* t1 = new TAbThermometer(&window);
  t1->setGeometry(500, 30, 64, 200);
  t1->setRange(-20, 120);
  t1->setUnit(QString::fromUtf8("°C"));
  t1->setScaleFontHeight(14);
  t1->setValue(74);
  auto* t2 = new TAbThermometer(&window);
  t2->setGeometry(574, 30, 64, 200);
  t2->setRange(-20, 120);
  t2->setUnit(QString::fromUtf8("°C"));
  t2->setScaleFontHeight(14);
  t2->setFormat("#0");
  t2->setColumnColor(QColor(30, 110, 220));
  t2->setValue(31);
  caption(&window, "TAbThermometer", 500, 8);

  // Bars: readings page sizes and the status panel's small ones.
  caption(&window, "TAbBar", 260, 165);
  auto* tr = new TAbBar(&window);
  tr->setGeometry(260, 185, 217, 36);
  tr->setRange(-40, 150);
  tr->setFormat("#0");
  tr->setUnit(QString::fromUtf8("°C"));
  tr->setBarFontHeight(24);
  tr->setBarColor(QColor(230, 120, 30));
  tr->setValue(78);

  auto* lambda = new TAbBar(&window);
  lambda->setGeometry(260, 228, 217, 28);
  lambda->setRange(0, 1);
  lambda->setName("L");
  lambda->setUnit("V");
  lambda->setBarFontHeight(18);
  lambda->setValue(0.43);

  const char* names[] = {"1", "2", "3", "4"};
  // Four rows 22 px apart, each control 20 px high, so a 2 px gap remains. The columns are number,
  // first bar, button and second bar.
  for (int k = 0; k < 4; ++k) {
    auto* label = new QLabel(names[k], &window);
    label->setGeometry(20, 268 + 22 * k, 10, 20);
    auto* petrol = new TAbBar(&window);
    petrol->setGeometry(30, 268 + 22 * k, 60, 20);
    petrol->setRange(0, 35);
    petrol->setBarFontHeight(16);
    petrol->setBarColor(QColor(220, 60, 50));
    petrol->setValue(3.1 + k * 0.7);
    auto* emu = new TAbColBitBtn(&window);
    emu->setGeometry(94, 268 + 22 * k, 39, 20);
    emu->setOffText("off");
    emu->setOnText("on");
    // Only the third row is checked, and its second bar reads 0 below, so the picture holds both
    // the checked button and an empty bar.
    emu->setChecked(k == 2);
    auto* gas = new TAbBar(&window);
    gas->setGeometry(137, 268 + 22 * k, 60, 20);
    gas->setRange(0, 35);
    gas->setBarFontHeight(16);
    gas->setBarColor(QColor(40, 130, 230));
    gas->setValue(k == 2 ? 0 : 3.9 + k * 0.8);
  }
  caption(&window, "status panel: TAbBar, TAbColBitBtn", 20, 248, 240);

  auto* vbar = new TAbBar(&window);
  // The one TAbBar here that is taller than it is wide.
  vbar->setGeometry(210, 250, 46, 150);
  vbar->setRange(0, 5);
  vbar->setName("LVL");
  vbar->setFormat("##0.00");
  vbar->setBarFontHeight(13);
  vbar->setValue(3.4);

  caption(&window, "TAbHBar", 260, 262);
  auto* inj_b = new TAbHBar(&window);
  inj_b->setGeometry(260, 282, 217, 40);
  inj_b->setRange(0, 25);
  inj_b->setUnit("ms");
  inj_b->setBarFontHeight(16);
  inj_b->setBarColor(QColor(220, 60, 50));
  inj_b->setValue(6.42);
  auto* inj_g = new TAbHBar(&window);
  inj_g->setGeometry(260, 326, 217, 24);
  inj_g->setRange(0, 25);
  inj_g->setUnit("ms");
  inj_g->setBarFontHeight(16);
  // The widget height of 24 less 4 px; keep it in step with the geometry above.
  inj_g->setBarMinHeight(24 - 4);
  inj_g->setValue(7.05);

  caption(&window, "nozzle bar with sectors, TAbLabel", 260, 356, 260);
  auto* nozzle = new TAbBar(&window);
  nozzle->setGeometry(260, 376, 217, 34);
  nozzle->setRange(-1.35f, 0.45f);
  nozzle->setFormat("");
  // The bounds are inclusive and meet without a gap (249 then 250), so each whole digit from 0 to
  // 1000 belongs to one sector. On this range 250 stands for -0.9 and 750 for 0.
  nozzle->setSectors({{0, 249, QColor(255, 102, 102)},
                      {250, 750, QColor(130, 255, 130)},
                      {751, 1000, QColor(255, 102, 102)}});
  // Set before the label below asks for the sector. -0.52 lies 0.83 above the start of a range 1.8
  // wide, which gives digit 461, in the middle sector.
  nozzle->setValue(-0.52f);
  auto* status = new TAbLabel(&window);
  status->setGeometry(260, 412, 217, 22);
  QFont sf = font;
  sf.setPixelSize(16);
  sf.setBold(true);
  status->setFont(sf);
  status->setAlignment(Qt::AlignCenter);
  // Sectors count from 1, as in the logic test, so 2 is the middle one and the label reads
  // "normal" in green.
  status->setText(nozzle->valueInSector(2) ? "normal" : "too big");
  status->setTextColor(nozzle->valueInSector(2) ? QColor(0, 128, 0) : QColor(128, 0, 0));

  // LEDs.
  caption(&window, "TAbLED", 660, 8);
  for (int k = 0; k < 5; ++k) {
    auto* led = new TAbLED(&window);
    led->setGeometry(660 + 30 * k, 30, 25, 18);
    led->setLedSize(25, 16);
    led->setColorOn(k == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    // The first, red, and the last, blue, stay unlit; the three between are lit, so both states
    // show side by side.
    led->setLit(k > 0 && k <= 3);
  }
  auto* gas_led = new TAbLED(&window);
  gas_led->setGeometry(660, 56, 30, 12);
  gas_led->setLedSize(22, 8);
  gas_led->setColorOn(QColor(40, 220, 60));
  gas_led->setLit(true);
  auto* status_led = new TAbLED(&window);
  status_led->setGeometry(700, 54, 160, 18);
  status_led->setLedSize(15, 15);
  status_led->setCaption("error rpm/ign.");
  status_led->setLit(true);
  auto* round_led = new TAbLED(&window);
  round_led->setGeometry(860, 52, 120, 22);
  round_led->setLedSize(18, 18);
  round_led->setRound(true);
  round_led->setColorOn(QColor(255, 180, 0));
  round_led->setCaption("cut off");
  round_led->setLit(true);
  for (int k = 0; k < 4; ++k) {
    auto* cut = new TAbLED(&window);
    cut->setGeometry(820 + 28 * k, 30, 22, 22);
    cut->setLedSize(22, 22);
    cut->setRound(true);
    cut->setLit(k == 1);
  }

  // Buttons and switches.
  caption(&window, "TAbColBitBtn", 660, 84);
  const char* btns[] = {"start ", "stop", "open file ", "play "};
  for (int k = 0; k < 4; ++k) {
    auto* b = new TAbColBitBtn(&window);
    b->setGeometry(660 + 92 * k, 104, 86, 30);
    b->setOnText(btns[k]);
    b->setChecked(k == 0);
  }
  auto* erase = new TAbColBitBtn(&window);
  erase->setGeometry(660, 140, 120, 30);
  erase->setOffText("erase errors");
  erase->setColorOff(QColor(240, 200, 80));
  auto* disabled = new TAbColBitBtn(&window);
  disabled->setGeometry(790, 140, 80, 30);
  disabled->setOnText("on");
  disabled->setOffText("off");
  disabled->setEnabled(false);

  caption(&window, "TAbToggleSwitch", 660, 180);
  auto* sw_off = new TAbToggleSwitch(&window);
  sw_off->setGeometry(660, 200, 90, 24);
  auto* sw_on = new TAbToggleSwitch(&window);
  sw_on->setGeometry(760, 200, 90, 24);
  sw_on->setChecked(true);
  auto* sw_big = new TAbToggleSwitch(&window);
  sw_big->setGeometry(860, 196, 120, 32);
  QFont big = font;
  big.setPixelSize(16);
  sw_big->setFont(big);
  sw_big->setChecked(true);

  caption(&window, "TAbNumSpin", 660, 240);
  auto* spin1 = new TAbNumSpin(&window);
  spin1->setGeometry(660, 260, 90, 26);
  spin1->setLimits(-2, 4);
  // With the same limits, step and format the logic test steps from a shown 0.8 to 0.85001, which
  // is shown as 0.85.
  spin1->setIncrement(0.05001);
  spin1->setFormat("#0.0#");
  spin1->setValue(0.85);
  auto* spin2 = new TAbNumSpin(&window);
  spin2->setGeometry(760, 260, 70, 26);
  spin2->setLimits(15, 60);
  spin2->setFormat("#0#");
  // The model keeps a value set from code even beyond the limits and marks it as out of range. The
  // values of all three spins lie inside their limits, so none shows that mark.
  spin2->setValue(33);
  auto* spin3 = new TAbNumSpin(&window);
  spin3->setGeometry(840, 258, 100, 30);
  spin3->setFont(big);
  spin3->setLimits(50, 100000);
  spin3->setIncrement(50);
  spin3->setFormat("#0");
  spin3->setValue(15000);
  spin3->setEnabled(false);

  caption(&window, "TAbHSlider", 660, 300);
  auto* slider = new TAbHSlider(&window);
  slider->setGeometry(660, 320, 340, 46);
  slider->setRange(0, 1250);
  // These sizes derive from the slider height of 46. Integer arithmetic runs left to right, giving
  // 28 - 14 = 14 here; dividing 28 by 46 first would give 0 and a negative height.
  slider->setScaleFontHeight(46 * 28 / 46 - 14);
  slider->setButtonSize(46 - 20);
  slider->setBevelSpacing(46 * 4 / 46);
  slider->setValue(420);

  caption(&window, "TAbGradient", 660, 380);
  const TAbGradient::style_t styles[] = {TAbGradient::style_t::horizontal,
                                         TAbGradient::style_t::vertical,
                                         TAbGradient::style_t::rectangle,
                                         TAbGradient::style_t::ellipse};
  // The colours stay the same in all four, so only the style differs between the samples.
  for (int k = 0; k < 4; ++k) {
    auto* g = new TAbGradient(&window);
    g->setGeometry(660 + 86 * k, 400, 80, 50);
    g->setColorFrom(QColor(128, 255, 0));
    g->setColorTo(Qt::white);
    g->setGradientStyle(styles[k]);
  }

  // Scaled down and up: the same instruments at other sizes.
  caption(&window, "scaled", 20, 440);
  auto* rpm_small = new TAb270Meter(&window);
  // Half the size of the first dial, with no font heights set, unlike that one.
  rpm_small->setGeometry(20, 460, 110, 100);
  rpm_small->setRange(0, 8);
  rpm_small->setUnit("RPMx1000");
  rpm_small->setValue(6.2);
  auto* difp_big = new TAb180Meter(&window);
  difp_big->setGeometry(140, 460, 326, 185);
  difp_big->setRange(0.001, 3);
  difp_big->setUnit("bar");
  difp_big->setFormat("##0.00");
  difp_big->setMaxMajorTicks(6);
  difp_big->setValue(2.62);
  auto* therm_small = new TAbThermometer(&window);
  therm_small->setGeometry(480, 460, 40, 120);
  therm_small->setRange(-20, 120);
  therm_small->setUnit(QString::fromUtf8("°C"));
  therm_small->setValue(-5);
  auto* rpm_big = new TAb270Meter(&window);
  rpm_big->setGeometry(530, 460, 240, 230);
  rpm_big->setRange(0, 8);
  rpm_big->setUnit("RPMx1000");
  rpm_big->setFormat("#0.00");
  rpm_big->setSectors({{810, 1000, QColor(230, 50, 40)}});
  // 7.4 of 8 is digit 925, inside the red sector, where the first dial's value is outside its
  // sectors.
  rpm_big->setValue(7.4);

  window.show();
  // grab() renders the window and its children itself, so windows lying over it on the screen do
  // not matter. The pixmap is in device pixels, so the size checks below expect a device pixel
  // ratio of 1.
  const QPixmap shot = window.grab();
  const QImage img = shot.toImage();
  ASSERT_EQ(img.width(), 1040);
  ASSERT_EQ(img.height(), 700);
  // The picture holds real drawing, not one flat colour.
  std::set<QRgb> colours;
  // Every seventh pixel both ways gives 149 by 100 samples, enough to judge variety without
  // reading the whole picture.
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
  // If the vertical backdrop has one colour per row, it can supply at most 100 of these, one for
  // each sampled row, so passing 200 takes the controls as well.
  EXPECT_GT(colours.size(), 200u);

  const QString path = QString(TALVOR_SCREENSHOT_DIR) + "/instruments_gallery.png";
  // save() picks PNG from the suffix and does not create folders, so the target folder has to
  // exist; a failure prints the path.
  ASSERT_TRUE(img.save(path)) << path.toStdString();
  std::printf("gallery: %s\n", path.toLocal8Bit().constData());
}
