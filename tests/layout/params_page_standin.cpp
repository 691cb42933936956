/*
 * Builds a substitute for the parameters page from the rows of its layout table, with plain
 * widgets and fixed texts and no page logic. Each row becomes one widget of its kind, named after
 * the row and placed at its design bounds. Parents are looked up by that name among the widgets
 * already made, so the table must list a parent before its children and the tab control before the
 * group boxes. The widget tree belongs to the TabParameters that is returned.
 */
#include "tests/layout/params_page_standin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "layout/params_tab_layout.h"
#include "widgets/ab_controls.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"

namespace {

// One sheet of the tab control: its object name, the caption on its tab, and the object names of
// the group boxes that lie on it.
struct sheet_t {
  const char* name;
  const char* caption;
  std::vector<const char*> boxes;
};

// The order here is the order of the tabs. The list also decides the parent of each group box, so
// a box added to the layout table has to be entered here as well. It is built on the first call
// and shared from then on.
const std::vector<sheet_t>& sheets() {
  static const std::vector<sheet_t> s = {
      {"TabParametry", "parameters", {"GroupBoxPar1", "GroupBoxPar2", "GroupBoxPar4", "GroupBoxPar5", "GroupBoxPar5x", "GroupBoxPar2x"}},
      {"TabSheet10", "sensors", {"GroupBoxAdv1", "GroupBoxAdv3", "GroupBoxAdv4", "GroupBoxAdv1x", "GroupBoxPar3"}},
      {"TabSheet11", "functions", {"GroupBoxAdv6x", "GroupBoxAdv6", "GroupBoxAdv7x", "GroupBoxAdv8"}},
      {"TabSheet9", "service and other", {"GroupBoxAdv5", "GroupBoxAdv2", "GroupBoxPar6"}},
  };
  return s;
}

// Captions, and for lists their items (the longest ones matter here).
const std::map<std::string, std::vector<QString>>& texts() {
  // The key is a control's object name. Lists take all their strings as items; labels, boxes,
  // buttons and edits take the first one alone. A control without an entry gets an empty text or
  // an empty list.
  static const std::map<std::string, std::vector<QString>> t = {
      {"GroupBoxPar1", {"car setup"}}, {"GroupBoxPar2", {"gas injector"}}, {"GroupBoxPar2x", {"gas injector"}},
      {"GroupBoxPar4", {"switch to gas"}}, {"GroupBoxPar5", {"back to gasoline"}},
      {"GroupBoxPar5x", {"back to gasoline"}}, {"GroupBoxAdv1", {"sensors"}}, {"GroupBoxAdv1x", {"sensors"}},
      {"GroupBoxAdv3", {"gas temperature correction"}}, {"GroupBoxAdv4", {"reducer temperature correction"}},
      {"GroupBoxPar3", {"level setup"}}, {"GroupBoxAdv6", {"injectors heating"}}, {"GroupBoxAdv7x", {"mazda"}},
      {"GroupBoxAdv8", {"extras"}}, {"GroupBoxAdv5", {"external relay driver"}}, {"GroupBoxAdv2", {"service"}},
      {"GroupBoxPar6", {"extra injection, accelerate rich/lean"}},
      {"LabelCoil", {"rpm type"}}, {"ComboBoxRpmSet", {"1 coil", "DIS", "3 cylinders", "8 cylinders"}},
      {"LabelRpmSig", {"signal"}}, {"ComboBoxRpmSignal", {"12 [V]", "0-14 [V]", "injector"}},
      {"LabelRpmSigV", {"[V]"}}, {"LabelTurbo", {"turbo"}}, {"ComboBoxTurbo", {"n/a", "turbo engine"}},
      {"LabelCylinders", {"cylinders"}}, {"ComboBoxInjNum", {"...", "1", "8"}}, {"LabelFuelType", {"fuel type:"}},
      {"ComboBoxFuelType", {"LPG", "Natural Gas"}},
      {"ComboBoxInjTyp", {"Hana H2000 black", "RAIL/VALTEK T30 3 ohm", "RAIL HORIZON 2.8 ohm"}},
      {"ButtonAdvancedShow1", {"..."}}, {"LabelMinIjj", {"min.inj"}}, {"LabelMinInjms", {"[ms]"}},
      {"LabelPeak", {"peak"}}, {"LabelPeakms", {"[ms]"}}, {"LabelHold", {"hold"}}, {"LabelHoldProc", {"[%]"}},
      {"Label25", {"rpm"}}, {"ComboBoxRpmSw", {"500", "2000"}}, {"Label50", {"[rpm]"}}, {"Label26", {"temp"}},
      {"ComboBoxTempSw", {"15", "70"}}, {"Label51", {"[°C]"}}, {"Label31", {"cylinder time"}}, {"Label53", {"[s]"}},
      {"Label28", {"delay"}}, {"Label52", {"[s]"}}, {"LabelFillDelay", {"Gas fill time"}}, {"Label18", {"[s]"}},
      {"PanelDelayValvCurr", {"12.5"}}, {"Label32", {"min.pressure"}}, {"Label54", {"[bar]"}},
      {"Label35", {"delay"}}, {"Label58", {"[s]"}}, {"Button2", {"..."}}, {"Label33", {"min.rpm"}},
      {"ComboBoxMinRpm", {"off", "2000"}}, {"Label55", {"[rpm]"}}, {"Label65", {"back to gas after min.rpm"}},
      {"ComboBoxPowrotZminRpm", {"off", "on"}}, {"ComboBoxPowrotZminRpmTime", {"0", "30"}},
      {"LabelCzasPowrotuG", {"[s]"}}, {"EditTimeBackViz", {"25.0"}}, {"LabelCzasPowrotuG2", {"[s]"}},
      {"Label34", {"max.rpm"}}, {"ComboBoxMaxRpm", {"off", "8000"}}, {"Label56", {"[rpm]"}},
      {"LabelMaxInj", {"max inj"}}, {"ComboBoxMaxInjOn", {"off", "on"}}, {"LabelMaxInjMs", {"[ms]"}},
      {"LabelTRsensor", {"reducer temperature sensor"}},
      {"ComboBoxTRsensor", {"2k", "(QA133) 4k7", "10k"}}, {"Button3", {"..."}}, {"LabelLambdaTyp", {"lambda"}},
      {"ComboBoxLambdaTyp", {"n/c", "0.8-1.6 [V]"}}, {"LabelLevelSetup", {"level setup"}},
      {"ComboBoxLevSensor", {"...", "Hall 0-5V (reversed)", "Hall 5V-0 (reversed)"}}, {"Button4", {"..."}},
      {"AbToggleSwitchTempCorProp", {"off", "on"}}, {"AbToggleSwitchTempCorRed", {"off", "on"}},
      {"CheckBoxGazVector", {"mod.temperature points"}}, {"CheckBoxReducerVector", {"mod.temperature points"}},
      {"LabelStopnieGaz", {"[°C]"}}, {"LabelProcentyGaz", {"[%]"}}, {"Label3", {"[°C]"}}, {"Label2", {"[%]"}},
      {"LabelTGSEnsor", {"gas temperature sensor"}}, {"ComboBoxTGsensor", {"2k", "(QA133) 4k7"}},
      {"LabelPresSensTyp", {"gas pressure sensor"}},
      {"ComboBoxPresSensor", {"BOSCH 3.5 Bar", "(QA133) Freescale 4.0 Bar"}},
      {"LabelMapType", {"vacum pressure sensor"}},
      {"ComboBoxMAPSensType", {"BOSCH 2.5 Bar", "(QA133) Freescale 4.0 Bar"}},
      {"LabelLevelE", {"E"}}, {"LabelLevel14", {"1/4"}}, {"LabelLevel24", {"2/4"}}, {"LabelLevel34", {"3/4"}},
      {"LabelLevelF", {"F"}}, {"LabelRefTime", {"ref.time"}}, {"LabelRefTimes", {"[s]"}},
      {"CheckBoxLevelSensorNegativ", {"negative sensor"}}, {"CheckBoxWskaznikZasilany", {"valve powered"}},
      {"Label16", {"level [V]"}}, {"LabelInjHeatLabel", {"injectors heating"}},
      {"AbToggleSwitchInjHeat", {"off", "on"}}, {"Label7", {"mode"}}, {"ComboBoxHeatMode", {"1", "4"}},
      {"Button1", {"..."}}, {"LabelFiltrMazda", {"mazda"}}, {"AbToggleSwitchAdv7", {"off", "on"}},
      {"Label60", {"filter step"}}, {"Button5", {"..."}}, {"Label8", {"switch extras"}},
      {"LabelSwitchBright", {"brightness"}}, {"EditSwitchBright", {"100"}}, {"LabelBeepProc", {"[%]"}},
      {"LabelBeeper", {"volume"}}, {"EditBeepTime", {"100"}}, {"LabelSwitchBrightProc", {"[%]"}},
      {"CheckBoxSilentMode", {"silent on/off"}}, {"CheckBoxBeepWhenGazOn", {"beep when gas on"}},
      {"CheckBoxBeepWhenSwClick", {"beep switch press"}}, {"CheckBoxBeepWhenError", {"beep when error"}},
      {"CheckBoxGazStart", {"gas start"}}, {"CheckBoxValvetronic", {"valvetronic"}}, {"LabelDodatki", {"extras"}},
      {"Button7", {"..."}}, {"LabelRedTemp", {"reducer temp."}}, {"Label1", {"[°C]"}},
      {"LabelHeatTime", {"heat time"}}, {"Label4", {"[s]"}}, {"LabelHeatPulse", {"normal pulse"}},
      {"Label5", {"[ms]"}}, {"Label78", {"low pulse"}}, {"Label6", {"[ms]"}}, {"Label15", {"power"}},
      {"ComboBoxHeatPower", {"off", "1 (min)", "5 (max)"}}, {"LabelMazdaMinInj", {"min.inj.time"}},
      {"LabelMazdaMinms", {"[ms]"}}, {"LabelMazdaMaxInj", {"max.inj.time"}}, {"LabelMazMaxms", {"[ms]"}},
      {"LabelMazdaMinRpm", {"min.rpm "}}, {"LabelMazRpm", {"[rpm]"}}, {"LabelDifPEnEm", {"switch filter"}},
      {"ComboBoxDifPenEm28", {"not active", "3,0"}}, {"LabelRpmCutInjCut", {"revolutions and injections cut"}},
      {"ComboBoxRpmCutInjCut", {"off", "on"}}, {"Label39", {"empty tank beep"}},
      {"ComboBoxBeepsWhenEmpty", {"0", "15"}}, {"Label62", {"error beep"}}, {"ComboBoxErrorsBeep", {"0", "15"}},
      {"LabelAdvRelayMode", {"select relay mode"}},
      {"ComboBoxExtRelay", {"always OFF", "on when RpmMax (gas mode)", "on when gas mode and warnings == 0"}},
      {"Label86", {"[km]"}}, {"ButtonSetSerwis", {"set service"}}, {"ButtonDeleteSerwis", {"delete service"}},
      {"LabelSerwisWhen", {"service time left [50 m] beeps: 2"}}, {"Label13", {"extra injection sensitivity"}},
      {"ButtonExtraInPlus", {"+"}}, {"ButtonExtraInMinus", {"-"}}, {"ButtonAccelPlus", {"+"}},
      {"ButtonAccelMinus", {"-"}}, {"ComboBoxAccRich", {"accelerate enrichment OFF", "accelerate enrichment ON"}},
  };
  return t;
}

// The longest-reading value of each spin edit's range and format.
const std::map<std::string, double>& spin_values() {
  // A spin edit without an entry here is set to 0.
  static const std::map<std::string, double> v = {
      {"AbNumSpinRpmSignalV", 12.55}, {"AbNumSpinCylinderTime", 9.95}, {"AbNumSpinOnDelay", 24.9},
      {"AbNumSpinFillDelay", 24.9}, {"AbNumSpinOffPres", 1.95}, {"AbNumSpinOffDelay", 2.95},
      {"AbNumSpinMaxInj", 60}, {"AbNumSpinMinInj", 4.95}, {"AbNumSpinPeak", 4.95}, {"AbNumSpinHold", 60},
      {"AbNumSpinE", 4.95}, {"AbNumSpin14", 4.95}, {"AbNumSpin24", 4.95}, {"AbNumSpin34", 4.95},
      {"AbNumSpinRezRef", 120}, {"AbNumSpinFilterStep", 9.5}, {"AbNumSpinAdvTempHeat", 90},
      {"AbNumSpinAdvHeatT", 2000}, {"AbNumSpinAdvHeatNornal", 3.95}, {"AbNumSpinAdvHeatLow", 3.95},
      {"AbNumSpinMazdaMinInj", 4.9}, {"AbNumSpinMazdaMaxInj", 19.5}, {"AbNumSpinMinRpm", 2500},
      {"AbNumSpinSerwis", 100000},
  };
  return v;
}

QString first_text(const char* name) {
  const auto it = texts().find(name);
  // The test for a missing name comes first, since the iterator may be followed only when the name
  // was found. find is used because the map is constant and a lookup must not add names.
  return it == texts().end() || it->second.empty() ? QString() : it->second.front();
}

// Makes the widget for one row under the given parent, which then owns it. The switch picks the
// class and what is special to the kind; name and bounds are set once at the end for all kinds. A
// null parent would make the control a window of its own, outside the page.
QWidget* make_control(const params_layout_row_t& r, QWidget* parent) {
  const QString text = first_text(r.control);
  // Used without a check after the switch, so each kind that occurs in the table needs a case that
  // sets it.
  QWidget* w = nullptr;
  switch (r.kind) {
    case param_ctl_t::tabs: w = new QTabWidget(parent); break;
    case param_ctl_t::group: w = new QGroupBox(text, parent); break;
    case param_ctl_t::label: w = new QLabel(text, parent); break;
    case param_ctl_t::ab_label: {
      auto* l = new TAbLabel(parent);
      l->setText(text);
      w = l;
      break;
    }
    case param_ctl_t::display: {
      auto* l = new QLabel(text, parent);
      // The sunken frame takes some of the label's room, so a value has less space than in a plain
      // label of the same size.
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->setAlignment(Qt::AlignCenter);
      w = l;
      break;
    }
    case param_ctl_t::picture: w = new QLabel(parent); break;
    case param_ctl_t::combo: {
      auto* c = new QComboBox(parent);
      const auto it = texts().find(r.control);
      // Without an entry the list stays empty; the search below then runs no step and nothing is
      // selected.
      if (it != texts().end())
        for (const QString& s : it->second) c->addItem(s);
      // Show the longest item: the width is sized for it.
      int longest = 0;
      // Counted in characters, not pixels, and the first of equals stays. For ComboBoxInjTyp the
      // lengths are 16, 21 and 20, so index 1, the middle item, is shown.
      for (int i = 1; i < c->count(); ++i)
        if (c->itemText(i).size() > c->itemText(longest).size()) longest = i;
      c->setCurrentIndex(longest);
      w = c;
      break;
    }
    case param_ctl_t::spin: {
      auto* s = new TAbNumSpin(parent);
      // The count comes first because at() throws for a name that is not in the map.
      const double v = spin_values().count(r.control) ? spin_values().at(r.control) : 0.0;
      // Raised before the value is set, so that a large one such as the 100000 of AbNumSpinSerwis
      // lies within the range.
      s->setMaxValue(1e6);
      s->setValue(v);
      w = s;
      break;
    }
    case param_ctl_t::check: w = new QCheckBox(text, parent); break;
    case param_ctl_t::toggle: {
      auto* t = new TAbToggleSwitch(parent);
      t->setOffText("off");
      t->setOnText("on");
      w = t;
      break;
    }
    case param_ctl_t::track: {
      auto* t = new QSlider(Qt::Horizontal, parent);
      // Tick marks need height below the groove, so the slider is shown with them to make a row
      // that is too low visible.
      t->setTickPosition(QSlider::TicksBelow);
      w = t;
      break;
    }
    case param_ctl_t::edit: {
      auto* e = new TEdit(parent);
      e->setText(text);
      w = e;
      break;
    }
    case param_ctl_t::button: w = new QPushButton(text, parent); break;
    case param_ctl_t::shape: {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Box | QFrame::Plain);
      // The colour is limited to the frame by a style sheet; as a selector on QFrame it also
      // applies to frames placed inside this one.
      f->setStyleSheet("QFrame { color: #9a9a9a; }");
      w = f;
      break;
    }
    case param_ctl_t::panel: {
      auto* f = new QFrame(parent);
      f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = f;
      break;
    }
    case param_ctl_t::grid: {
      auto* g = new TStringGrid(parent);
      // Six columns and two rows, the upper one a fixed heading. Scroll bars are switched off so
      // that they take no room from the cells.
      g->setColCount(6);
      g->setRowCount(2);
      g->setFixedRows(1);
      g->setScrollBars(TScrollStyle::ssNone);
      w = g;
      break;
    }
    case param_ctl_t::led: w = new TAbLED(parent); break;
    case param_ctl_t::bar: w = new TAbBar(parent); break;
  }
  // Later rows find their parent by this name, so it has to be set before the next row is handled.
  w->setObjectName(QString::fromLatin1(r.control));
  // Design bounds, as the stored form has them; shapes stay behind the row.
  w->setGeometry(r.h[0], r.v[0], r.h[1], r.v[1]);
  // A new child lies above its earlier siblings. Without this a shape would cover the controls of
  // its row that were made before it.
  if (r.kind == param_ctl_t::shape) w->lower();
  return w;
}

}  // namespace

// Finds a control at any depth, or gives null when there is none by that name. findChild looks at
// descendants only, so TabParameters itself is compared separately.
QWidget* params_page_standin_t::control(const char* name) const {
  if (TabParameters->objectName() == QLatin1String(name)) return TabParameters.get();
  return TabParameters->findChild<QWidget*>(QString::fromLatin1(name));
}

// Goes from a group box to the sheet it lies on: GroupBoxAdv7x is listed under TabSheet11, so that
// sheet is returned. The result is null for a box in no list, and also while the sheets have not
// been made yet.
QWidget* params_sheet_of(const params_page_standin_t& page, const char* group_box) {
  for (const sheet_t& s : sheets())
    for (const char* b : s.boxes)
      if (std::strcmp(b, group_box) == 0) return page.control(s.name);
  return nullptr;
}

params_page_standin_t make_params_page_standin() {
  params_page_standin_t page;
  page.TabParameters = std::make_unique<QWidget>();
  page.TabParameters->setObjectName("TabParameters");
  // The design size is the one the rows' bounds were measured in, so the page starts unscaled.
  page.TabParameters->resize(params_design_width, params_design_height);
  QTabWidget* tabs = nullptr;
  // One pass is enough only because parents come before children; a row whose parent is not there
  // yet would get a null parent.
  for (const params_layout_row_t& r : params_layout_rows()) {
    QWidget* parent = nullptr;
    // Group boxes do not use the row's own parent name. Their parent is the tab sheet from the
    // list above, and sheets have no rows in the table: they are made along with the tab control.
    if (r.kind == param_ctl_t::group) {
      parent = params_sheet_of(page, r.control);
    } else {
      parent = page.control(r.parent);
    }
    QWidget* w = make_control(r, parent);
    if (r.kind == param_ctl_t::tabs) {
      tabs = static_cast<QTabWidget*>(w);
      for (const sheet_t& s : sheets()) {
        // Made without a parent because addTab puts the sheet into the tab control, which then
        // owns it. From there the search by name reaches it, as findChild goes through all levels.
        auto* sheet = new QWidget;
        // This name is what the group box rows further down look for.
        sheet->setObjectName(s.name);
        tabs->addTab(sheet, s.caption);
      }
    }
  }
  (void)tabs;
  return page;
}
