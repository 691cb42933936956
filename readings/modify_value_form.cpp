#include "readings/modify_value_form.h"

#include <QCheckBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QListWidget>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/float_format.h"
#include "platform/number_text.h"
#include "readings/key_filters.h"
#include "widgets/colors.h"
#include "widgets/edit.h"
#include "widgets/group_box.h"

namespace {

// The design: rows of 16 px in a list of 55, whose group, the check box
// beside it and the buttons below follow its height.
constexpr int design_row = 16;
constexpr int design_list = 55;
constexpr int design_height = 135;

// The pixels `text` takes from the top of its line in `f`, down to the
// lowest of its line's bottom and its glyphs' ink: the fonts that draw its
// letters may need a taller line than `f` (Thai from another family), and
// marks stacked above or below may reach out of it.
int drawn_height(const QFont& f, const QString& text) {
  QTextLayout layout(text, f);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  const double height = line.ascent() + line.descent();
  double top = 0, bottom = height;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont font = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> at = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
      const QRectF ink = font.pathForGlyph(glyphs[i]).boundingRect().translated(at[i]);
      if (ink.isEmpty()) continue;
      top = std::min(top, ink.top());
      bottom = std::max(bottom, ink.bottom());
    }
  }
  // The line is centred in its row: ink out of it at either end needs as
  // much room at the other.
  return static_cast<int>(std::ceil(std::max({height, height - 2 * top, 2 * bottom - height})));
}

}  // namespace

TModifyValueForm* ModifyValueForm = nullptr;
std::function<TModifyValueForm*()> make_modify_value_form;

TModifyValueForm* modify_value_form() {
  if (!ModifyValueForm && make_modify_value_form) ModifyValueForm = make_modify_value_form();
  return ModifyValueForm;
}

TModifyValueForm::TModifyValueForm(QWidget* owner) : QDialog(owner) {
  setObjectName("ModifyValueForm");
  setWindowTitle("Modify value");
  setFixedSize(375, 135);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, to_qcolor(0xE3E3E3));
  setPalette(pal);
  setAutoFillBackground(true);
  QFont f("Arial");
  f.setPixelSize(13);
  setFont(f);

  BitBtnOK = new QPushButton("OK", this);
  BitBtnOK->setObjectName("BitBtnOK");
  BitBtnOK->setGeometry(56, 102, 113, 25);
  BitBtnOK->setDefault(true);
  connect(BitBtnOK, &QPushButton::clicked, this, &TModifyValueForm::accept);

  BitBtnAnuluj = new QPushButton("Cancel", this);
  BitBtnAnuluj->setObjectName("BitBtnAnuluj");
  BitBtnAnuluj->setGeometry(204, 102, 109, 25);
  connect(BitBtnAnuluj, &QPushButton::clicked, this, &TModifyValueForm::reject);

  GroupBoxSelAction = new TGroupBox("Select Action", this);
  GroupBoxSelAction->setObjectName("GroupBoxSelAction");
  GroupBoxSelAction->setGeometry(8, 8, 177, 81);
  ListBoxSelectOpt = new QListWidget(GroupBoxSelAction);
  ListBoxSelectOpt->setObjectName("ListBoxSelectOpt");
  ListBoxSelectOpt->setGeometry(8, 19, 161, 55);
  ListBoxSelectOpt->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBoxSelectOpt->addItems({"SET TO", "ADD/SUB", "ADD/SUB BY %"});
  // Only the user's choice counts as a click. Read once the selection has
  // moved: a mouse click makes the row current before it selects it.
  connect(ListBoxSelectOpt, &QListWidget::itemSelectionChanged, this, [this] {
    if (!selecting_from_code_) ListBoxSelectOptClick(ListBoxSelectOpt);
  });

  CheckBoxModifyNeighbours = new QCheckBox("Modify Neighbours", this);
  CheckBoxModifyNeighbours->setObjectName("CheckBoxModifyNeighbours");
  CheckBoxModifyNeighbours->setGeometry(192, 72, 177, 17);
  CheckBoxModifyNeighbours->setChecked(true);
  CheckBoxModifyNeighbours->setEnabled(false);

  GroupBoxValue = new TGroupBox("Set value", this);
  GroupBoxValue->setObjectName("GroupBoxValue");
  GroupBoxValue->setGeometry(192, 8, 177, 57);
  EditValue = new TEdit(GroupBoxValue);
  EditValue->setObjectName("EditValue");
  EditValue->setGeometry(12, 20, 149, 24);
  EditValue->setText("0");
  EditValue->onKeyPress = [this](QObject* s, char16_t& k) { EditValueKeyPress(s, k); };
  EditValue->onExit = send_enter_key;

  decimals_allowed_ = true;
  format_ = "+#0.00; -#0.00; 0";
  minimum_ = -200;
  maximum_ = 200;
  selecting_from_code_ = true;
  ListBoxSelectOpt->setCurrentRow(0);
  selecting_from_code_ = false;
  fit_rows();
}

void TModifyValueForm::fit_rows() {
  int row = design_row;
  for (int i = 0; i < ListBoxSelectOpt->count(); ++i)
    row = std::max(row, drawn_height(ListBoxSelectOpt->font(), ListBoxSelectOpt->item(i)->text()));
  row_height_ = row;
  for (int i = 0; i < ListBoxSelectOpt->count(); ++i) ListBoxSelectOpt->item(i)->setSizeHint(QSize(0, row));
  const int taller = std::max(0, 3 * (row - design_row));
  ListBoxSelectOpt->setGeometry(8, 19, 161, design_list + taller);
  GroupBoxSelAction->setGeometry(8, 8, 177, 81 + taller);
  // Moved only: their widths may have been fitted to their captions.
  CheckBoxModifyNeighbours->move(CheckBoxModifyNeighbours->x(), 72 + taller);
  BitBtnOK->move(BitBtnOK->x(), 102 + taller);
  BitBtnAnuluj->move(BitBtnAnuluj->x(), 102 + taller);
  setFixedSize(width(), design_height + taller);
}

void TModifyValueForm::set_input_rules(bool decimals_allowed, const std::string& format, long double minimum,
                                       long double maximum) {
  decimals_allowed_ = decimals_allowed;
  format_ = format;
  minimum_ = minimum;
  maximum_ = maximum;
}

long double TModifyValueForm::set_value(long double x) {
  EditValue->setText(QString::fromStdString(platform::format_float(format_, x)));
  entered_ = EditValue->text();
  return x;
}

std::int32_t TModifyValueForm::set_int_value(std::int32_t n) {
  EditValue->setText(QString::fromStdString(platform::format_float(format_, n)));
  entered_ = EditValue->text();
  return n;
}

long double TModifyValueForm::get_value() const { return platform::str_to_float(EditValue->text().toStdString()); }

std::int32_t TModifyValueForm::get_int_value() const { return platform::str_to_int(EditValue->text().toStdString()); }

std::optional<long double> TModifyValueForm::try_get_value() const {
  return platform::parse_float(EditValue->text().toStdString());
}

std::int32_t TModifyValueForm::get_action() const {
  std::int32_t action = 0;
  for (int i = 0; i < 3 && i < ListBoxSelectOpt->count(); ++i)
    if (ListBoxSelectOpt->item(i)->isSelected()) action += i;
  return action;
}

void TModifyValueForm::EditValueKeyPress(QObject* sender, char16_t& key) {
  // A whole number takes a decimal mark too, and Enter rounds it in the
  // format: 2.5 typed is 3, never the 25 of dropping the mark and keeping
  // the digits.
  key_filter_double(sender, key);
  if (enter_check(sender, key, format_, static_cast<double>(minimum_), static_cast<double>(maximum_))) {
    if (key == 13) entered_ = EditValue->text();
    return;
  }
  // Text that is no number is refused: the edit shows the last value it held
  // again, selected, and the Enter is swallowed, so the dialog stays open.
  EditValue->setText(entered_);
  EditValue->selectAll();
  key = 0;
}

void TModifyValueForm::ListBoxSelectOptClick(QObject*) {
  const QListWidgetItem* add = ListBoxSelectOpt->item(1);
  CheckBoxModifyNeighbours->setEnabled(add && add->isSelected());
}

void TModifyValueForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Every opening asks afresh: an action or a spread left from the last use
  // would apply a number the fitter typed as something else.
  selecting_from_code_ = true;
  ListBoxSelectOpt->setCurrentRow(0);
  selecting_from_code_ = false;
  CheckBoxModifyNeighbours->setChecked(false);
  ListBoxSelectOptClick(ListBoxSelectOpt);
  // What is typed at once is the value: the edit has the focus, its text
  // selected so that the first key replaces it.
  EditValue->setFocus(Qt::OtherFocusReason);
  EditValue->selectAll();
}

void TModifyValueForm::accept() {
  if (EditValue->send_char(13) == 0) return;  // refused: stays open
  QDialog::accept();
}
