// The controls of the main window that show a looked-up text and so take the
// chosen language's font, by object name, in the order the pass visits them.
// Instruments that draw their texts in a font of their own (bar font, unit
// font) are listed apart: that font, not the control's, takes the language.
#include "app/language_fonts.h"

namespace language_fonts {

// The list is the same whatever the language: it says where a font goes, not which font. An entry
// has to equal a widget's object name letter for letter, case included, so spellings such as
// ComboBoxEmmision beside LabelEmisActCor must stay unless the widget's own name changes too.
// build_frame numbers its menu buttons from k + 1, so k = 0 is SpeedButton1 and k = 5 is
// SpeedButton6. SpeedButton7 and SpeedButtonWelcomeShowAdvanced, which build_frame hides, are not
// listed, so a change that shows them has to consider their font here as well.
const std::vector<const char*>& own_font_controls() {
  // Built on the first call and shared by later ones; C++ runs this initialisation once even if
  // threads meet in it. The entries point to string literals, which last as long as the program,
  // so nothing here owns or frees text. Mind the commas when editing: two literals with none
  // between them join, so "LabelMenu" "SpeedButton1" would still compile, as the one name
  // LabelMenuSpeedButton1, and both controls would drop out. The vector keeps the written order
  // and a repeated name stays in twice, so put a new name once, at the place where the pass should
  // reach it.
  static const std::vector<const char*> names = {
    "LabelMenu", "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5",
    "SpeedButton6", "LabelPasLevel2", "LabelPasRpm", "LabelPasVac", "AbColBitBtnPasEmu1",
    "AbColBitBtnPasEmu2", "AbColBitBtnPasEmu3", "AbColBitBtnPasEmu4", "AbColBitBtnPasEmu5",
    "AbColBitBtnPasEmu6", "AbColBitBtnPasEmu7", "AbColBitBtnPasEmu8", "LabelPasDif", "LabelTempG",
    "LabelTempR", "LabelKorektaST", "EditObdKST", "LabelKorektaLT", "EditObdKLT", "LabelPasStatus",
    "AbLEDStatus", "LabelFirmSoft", "LabelCanStatus", "LabelWorkTime", "CheckBoxShowWelcomeScr",
    "SpeedButtonWelcomeShowReadings", "SpeedButtonWelcomeShowSettings", "SpeedButtonWelcomeShowMapping",
    "SpeedButtonWelcomeShowAdvancedMap", "SpeedButtonWelcomeShowDiagnostic",
    "SpeedButtonWelcomeShowAutoadaptation", "LabelOdT", "LabelOdTR", "LabelOdTg", "LabelOdLevel",
    "LabelOdInj", "LabelOdInjB", "AbHBarInjBenz", "LabelOdInjG", "AbHBarInjGaz", "LabelOdLambda",
    "LabelOscLegend1", "PaintBoxAxis12", "LabelOscLegend2", "PaintBoxScope", "ComboBoxOsc1", "ComboBoxOsc2",
    "ComboBoxOsc3", "ComboBoxOsc4", "LabelOscLegend3", "PaintBoxAxis34", "LabelOscLegend4", "PageParametry",
    "TabParametry", "GroupBoxPar1", "LabelCoil", "ComboBoxRpmSet", "LabelRpmSig", "ComboBoxRpmSignal",
    "LabelRpmSigV", "LabelTurbo", "ComboBoxTurbo", "LabelCylinders", "LabelFuelType", "ComboBoxFuelType",
    "GroupBoxPar2", "ComboBoxInjTyp", "GroupBoxPar2x", "LabelMinIjj", "LabelMinInjms", "LabelPeak",
    "LabelPeakms", "LabelHold", "LabelHoldProc", "GroupBoxPar4", "Label25", "Label50", "Label26", "Label51",
    "Label31", "Label53", "Label28", "Label52", "LabelFillDelay", "Label18", "GroupBoxPar5", "Label32",
    "Label54", "Label35", "Label58", "GroupBoxPar5x", "Label33", "ComboBoxMinRpm", "Label55", "Label65",
    "ComboBoxPowrotZminRpm", "LabelCzasPowrotuG", "LabelCzasPowrotuG2", "Label34", "ComboBoxMaxRpm",
    "Label56", "LabelMaxInj", "ComboBoxMaxInjOn", "LabelMaxInjMs", "TabSheet10", "GroupBoxAdv1",
    "LabelTRsensor", "ComboBoxTRsensor", "LabelLambdaTyp", "ComboBoxLambdaTyp", "LabelLevelSetup",
    "ComboBoxLevSensor", "GroupBoxAdv3", "AbToggleSwitchTempCorProp", "CheckBoxGazVector",
    "StringGridMapTempGaz", "LabelStopnieGaz", "LabelProcentyGaz", "GroupBoxAdv4", "AbToggleSwitchTempCorRed",
    "CheckBoxReducerVector", "StringGridMapTempRed", "Label3", "Label2", "GroupBoxAdv1x", "LabelTGSEnsor",
    "ComboBoxTGsensor", "LabelPresSensTyp", "ComboBoxPresSensor", "LabelMapType", "ComboBoxMAPSensType",
    "GroupBoxPar3", "LabelLevelE", "LabelLevelF", "LabelRefTime", "LabelRefTimes",
    "CheckBoxLevelSensorNegativ", "CheckBoxWskaznikZasilany", "Label16", "TabSheet11", "LabelInjHeatLabel",
    "AbToggleSwitchInjHeat", "Label7", "LabelFiltrMazda", "AbToggleSwitchAdv7", "Label60", "Label8",
    "LabelSwitchBright", "LabelBeepProc", "LabelBeeper", "LabelSwitchBrightProc", "CheckBoxSilentMode",
    "CheckBoxBeepWhenGazOn", "CheckBoxBeepWhenSwClick", "CheckBoxBeepWhenError", "CheckBoxGazStart",
    "CheckBoxValvetronic", "LabelDodatki", "GroupBoxAdv6", "LabelRedTemp", "Label1", "LabelHeatTime",
    "Label4", "LabelHeatPulse", "Label5", "Label78", "Label6", "Label15", "ComboBoxHeatPower", "GroupBoxAdv8",
    "LabelDifPEnEm", "ComboBoxDifPenEm28", "LabelRpmCutInjCut", "ComboBoxRpmCutInjCut", "Label39", "Label62",
    "GroupBoxAdv7x", "LabelMazdaMinInj", "LabelMazdaMinms", "LabelMazdaMaxInj", "LabelMazMaxms",
    "LabelMazdaMinRpm", "LabelMazRpm", "TabSheet9", "GroupBoxAdv5", "LabelAdvRelayMode", "ComboBoxExtRelay",
    "GroupBoxAdv2", "Label86", "ButtonSetSerwis", "ButtonDeleteSerwis", "LabelSerwisWhen", "GroupBoxPar6",
    "Label13", "ComboBoxAccRich", "LabelWzbogacenieGlowne", "LabelWzbogacanieProc", "LabelOffsetGlowny",
    "LabelOffsetGlownyJednostka", "LabelCisnieniePracy", "LabelCisnieniePracyJednostka", "PageControlNastawy",
    "TabSheet41", "PaintBoxMapowanie", "StringGridMapa2D", "Label10", "Label9", "CheckBoxMap2DModCharPt",
    "ComboBoxMap2DInjTDefs", "ButtonMapowanieSmooth", "ButtonCallculateMap", "ButtonResetBenz",
    "ButtonResetGaz", "TabSheet51", "StringGridMapa", "CheckBoxModPchar", "ComboBoxMapReset",
    "ComboBoxInjTdefs", "ComboBoxRpmDefs", "ButtonMapSmooth", "PageControlDiag", "TabSheet6", "LabelDiagInj",
    "LabelCutOFF", "LabelDiagBenzyna", "LabelDiagGaz", "LabelDiagIjnOffset", "LabelSequenceType",
    "AbColBitBtnDiagEmu1", "AbColBitBtnDiagEmu2", "AbColBitBtnDiagEmu3", "AbColBitBtnDiagEmu4",
    "AbColBitBtnDiagEmu5", "AbColBitBtnDiagEmu6", "AbColBitBtnDiagEmu7", "AbColBitBtnDiagEmu8",
    "AbColBitBtnDiagGoff1", "AbColBitBtnDiagGoff2", "AbColBitBtnDiagGoff3", "AbColBitBtnDiagGoff4",
    "AbColBitBtnDiagGoff5", "AbColBitBtnDiagGoff6", "AbColBitBtnDiagGoff7", "AbColBitBtnDiagGoff8", "Label14",
    "Button8", "Button9", "AbColBitBtn42", "LabelDiagErrorAuto", "ComboBoxGazAutoOn", "ButtonErrorShow",
    "StringGridErrorMemory", "TabSheetOBD", "Label88", "LabelObd", "ComboBoxObd", "LabelObdSelfCtrl",
    "ComboBoxObdCorr", "ComboBoxObdInvert", "ButtonObdCorr3D", "Label89", "Label44", "StringGridObdErrors",
    "ButtonReadObdErrors", "ButtonEraseObdErrors", "Button6", "GroupBoxObdInfo", "CheckBox1", "CheckBox2",
    "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox9", "CheckBox10",
    "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15", "CheckBox16", "CheckBox17",
    "CheckBox18", "CheckBox19", "CheckBox20", "CheckBox21", "TabSheet8", "StaticTextLog", "LabelLogTime",
    "LabelLogFrame", "LabelLogH", "LabelLogMin", "LabelLogSec", "AbColBitBtnLogStart", "AbColBitBtnLogStop",
    "CheckBoxIB1", "CheckBoxIB2", "CheckBoxIB3", "CheckBoxIB4", "CheckBoxIB5", "CheckBoxIB6", "CheckBoxIB7",
    "CheckBoxIB8", "CheckBoxG1", "CheckBoxG2", "CheckBoxG3", "CheckBoxG4", "CheckBoxG5", "CheckBoxG6",
    "CheckBoxG7", "CheckBoxG8", "CheckBoxPetTime", "CheckBoxGazTime", "CheckBoxRpm", "CheckBoxTg",
    "CheckBoxTr", "CheckBoxPresGhPa", "CheckBoxPresMafhPa", "CheckBoxDifPresHPa", "CheckBoxGazLev",
    "CheckBoxVDC", "CheckBoxLambda1", "CheckBoxCorShort", "CheckBoxCorLong", "CheckBoxObdCor", "CheckBoxCorP",
    "CheckBoxCorDiffP", "CheckBoxCorTg", "CheckBoxCorTr", "CheckBoxCorAll", "CheckBoxErrors",
    "StaticTextRecTrip", "LabelRecTripTime", "LabelRecTripFrame", "LabelRecTripH", "LabelRecTripMin",
    "LabelRecTripSec", "AbColBitBtnRecTripStart", "AbColBitBtnRecTripStop", "StaticTextPlayTrip",
    "LabelPlayTripTime", "LabelPlayTripFrame", "LabelPlayTripH", "LabelPlayTripMin", "LabelPlayTripSec",
    "CheckBoxPlayTripLoop", "CheckBoxPlayTripVizOnly", "AbColBitBtnPlayTripOpen", "AbColBitBtnPlayTripPause",
    "AbColBitBtnPlayTripPlay", "AbColBitBtnPlayTripEject", "ButtonAdaptacjaStart", "ButtonAdaptacjaStop",
    "ButtonAdaptNext", "StaticTextAdaptNozzle", "LabelAdaptNozzleStatus", "LabelAdaptInjTPetr",
    "LabelAdaptInjTPetrV", "LabelAdaptInjTPetrU", "LabelAdaptInjTGas", "LabelAdaptInjTGasV",
    "LabelAdaptInjTGasU", "RichEditAdapt", "PageControlAdvanced", "TabSheetAdv", "GroupBoxDiffPEnr",
    "AbToggleSwitchDiffPEnr", "ButtonDiffPEnr", "Label38", "Label40", "GroupBoxDiffPOffset",
    "AbToggleSwitchDiffPOffset", "ButtonDiffPOffset", "Label11", "Label37", "GroupBoxMinInjDifP",
    "AbToggleSwitchMinInjDifP", "ButtonMinInjDifP", "Label41", "Label42", "GroupBoxEmission", "LabelEmmision",
    "ComboBoxEmmision", "LabelEmisActCor", "Label59", "LabelEmisCorL", "Label61", "LabelEmisCorH", "Label63",
    "LabelEmmisionLambdaLow", "Label66", "LabelEmissLambdaH", "Label64", "LabelEmmisionMinInj", "Label67",
    "LabelEmmisionMaxInj", "Label68", "GroupBoxAdvSwithToGas", "LabelInjTimeSwitch", "ComboBoxInjTimeSwitch",
    "LabelInjTSwOpis", "Label48", "LabelEmuSwOn", "Label49", "LabelEmuSwOff", "Label57", "TabSheetAdvInj",
    "GroupBoxM1", "CheckBoxM1", "ButtonM1", "LabelM1DistVec", "ComboBoxM1DistVec", "LabelM1OffsetVec",
    "ComboBoxM1OffsetVec", "GroupBoxM2", "CheckBoxM2", "ButtonM2", "LabelM2DistVec", "ComboBoxM2DistVec",
    "ComboBoxFastCutoff", "ComboBoxBlowPressure", "ComboBoxM2BlowPressure", "LabelM2BlowPressure",
    "LabelM2Delay", "ComboBoxM2Delay",
    "GroupBoxM3", "CheckBoxM3", "ButtonM3", "LabelM3MixtRich", "ComboBoxM3MixtRich", "LabelM3OffsetVec",
    "ComboBoxM3OffsetVec", "GroupBoxM4", "CheckBoxM4", "ButtonM4", "LabelM4FullCurr", "ComboBoxM4FullCurr",
    "LabelM4AddInjT", "ComboBoxM4AddInjT", "LabelM4Delay", "ComboBoxM4Delay", "GroupBox1", "LabelMaxInjT",
    "Label47", "LabelGasInjDelay", "Label22", "LabelDisturbInj", "Label73", "LabelMaxPsysCorr", "Label72",
    "LabelCurrSens",
  };
  // The reference spares each call a copy of several hundred pointers. The vector lives until
  // static objects are destroyed at exit, so callers may keep the reference while the program
  // runs, and const stops them from changing the shared list. Compare entries by their text, not
  // by address: equal literals elsewhere need not share one.
  return names;
}

// Membership, not the look of a name, decides which of a control's fonts is meant: AbHBarInjBenz
// and AbHBarInjGaz stand in own_font_controls, while the AbBar names stand here. No name is in two
// of the three lists, so a control that moves to another list has to leave its old one, or it
// would be named for two different fonts.
const std::vector<const char*>& bar_font_controls() {
  // A separate static from the one in own_font_controls, so each list is built when it is first
  // asked for, in whatever order that happens. The numbered bars are written out singly, B1 to B8
  // and then G1 to G8; a further bar in either row needs an entry of its own.
  static const std::vector<const char*> names = {
    "AbBarPasLevel", "AbBarPasRpm", "AbBarPasVacum", "AbBarPasL", "AbBarPasB1", "AbBarPasB2", "AbBarPasB3",
    "AbBarPasB4", "AbBarPasB5", "AbBarPasB6", "AbBarPasB7", "AbBarPasB8", "AbBarPasG1", "AbBarPasG2",
    "AbBarPasG3", "AbBarPasG4", "AbBarPasG5", "AbBarPasG6", "AbBarPasG7", "AbBarPasG8", "AbBarPasDifP",
    "AbBarPasTg", "AbBarPasTr", "AbBarLambda",
  };
  return names;
}

// Both dials belong to the readings page, which is built on demand, so a lookup by these names can
// find no widget before then. build_lazy_page calls apply_window_fonts after building a page if a
// language is already set, which gives late controls their turn. The font heights of the same two
// dials come from elsewhere: fix_readings_layout takes them from the layout's named streams during
// FormResize, so a wrong text size on a dial is to be sought there and not in this list.
const std::vector<const char*>& unit_font_controls() {
  static const std::vector<const char*> names = {
    "Ab270MeterRPM", "Ab180MeterDIFP",
  };
  return names;
}

}  // namespace language_fonts
