// Translated captions fit their controls: in every complete language, on every
// page and sheet at the window's design size, no caption is cut by its own
// box, by a parent's edge or by a neighbouring control. The list of what does
// not fit is printed; it is the measuring tool for the languages' texts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "layout/caption_fit.h"
#include "link/readings.h"
#include "platform/float_format.h"
#include "main_window_fixture.h"
#include "readings/modify_value_form.h"
#include "widgets/shape.h"
#include "view3d/mapping3d_form.h"
#include "widgets/ab_controls.h"
#include "widgets/choice_box.h"
#include "widgets/group_box.h"
#include "widgets/text_fit.h"
#include "readings/readings_page.h"
#include "advanced/adv_page.h"
#include "tools/ecu_sim/engine_image.h"
#include "widgets/string_grid.h"
#include "lang/localization.h"

namespace main_window_test {
namespace {

// The complete translations, by the object name of their menu item.
const std::pair<const char*, const char*> complete_languages[] = {
    {"en", "MenuEnglish"}, {"cs", "MenuCzech"},   {"hr", "MenuCroatia"},    {"de", "MenuGerman"},     {"it", "MenuItalian"},
    {"pl", "MenuPolish"},  {"pt", "MenuPortuguese"}, {"ru", "MenuRussian"},    {"sk", "MenuSlovakia"},
    {"es", "MenuSpain"},   {"lt", "MenuLithuanian"}, {"el", "MenuGreece"},     {"th", "MenuThai"},
};

struct cut_t {
  std::string widget;  // object name, or the parent's with the class when unnamed
  std::string text;
  std::string how;     // what cuts it, with the pixels wanted and given
};

std::string name_of(const QWidget* w) {
  std::string n = w->objectName().toStdString();
  if (n.empty()) n = (w->parentWidget() ? w->parentWidget()->objectName().toStdString() : "") + "/" +
                     w->metaObject()->className();
  return n;
}

// The part of `w` (in its own coordinates) that its parents leave visible.
QRect visible_rect(const QWidget* w) {
  QRect r = w->rect();
  QPoint off;
  for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
    off += p->pos();
    r &= p->parentWidget()->rect().translated(-off);
  }
  return r;
}

QString shown(const QString& mnemonic_text) {
  QString t = mnemonic_text;
  t.replace(QLatin1String("&&"), QLatin1String("\x01"));
  t.remove(QLatin1Char('&'));
  t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return t;
}

// Where a label puts its text, in its own coordinates (may reach outside).
QRect label_text_rect(const QLabel* l) {
  QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
  const QFontMetrics fm(l->font());
  int flags = static_cast<int>(l->alignment());
  if (l->wordWrap()) flags |= Qt::TextWordWrap;
  QString text = l->text();
  if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument d;
    d.setDefaultFont(l->font());
    d.setHtml(text);
    text = d.toPlainText();
  }
  return fm.boundingRect(cr, flags, text);
}

bool is_obstacle(const QWidget* s) {
  if (qobject_cast<const TShape*>(s) || qobject_cast<const TAbGradient*>(s)) return false;
  if (s->objectName().startsWith(QLatin1String("Shape"))) return false;
  // A plain frame or picture holder without text draws only its own border.
  if (const auto* l = qobject_cast<const QLabel*>(s); l && l->text().isEmpty()) return false;
  return true;
}

// The part of a sibling that its drawing covers, in the common parent's
// coordinates: a label's text, any other control's whole box.
QRect covered_by(const QWidget* s) {
  if (const auto* l = qobject_cast<const QLabel*>(s); l && l->pixmap().isNull() && !l->text().isEmpty())
    return label_text_rect(l).translated(s->pos()) & s->geometry();
  return s->geometry();
}

// What of the text rect `tr` (in `w`'s coordinates) is lost: cut by the
// widget's visible part, or covered by a neighbour.
std::string lost(const QWidget* w, const QRect& tr, bool vertical) {
  std::ostringstream os;
  const QRect vis = visible_rect(w);
  if (tr.left() < vis.left() || tr.right() > vis.right())
    os << "cut: text " << tr.width() << " px at " << tr.left() << ", visible " << vis.left() << ".." << vis.right()
       << " of " << w->width();
  if (vertical && (tr.top() < vis.top() - 2 || tr.bottom() > vis.bottom() + 2))
    os << "cut: text " << tr.height() << " px high, visible " << vis.height();
  if (!os.str().empty()) return os.str();
  const QWidget* p = w->parentWidget();
  if (!p) return {};
  const QRect in_parent = tr.translated(w->pos()) & w->geometry();
  for (const QObject* o : p->children()) {
    const auto* s = qobject_cast<const QWidget*>(o);
    if (!s || s == w || !s->isVisible() || s->isWindow() || !is_obstacle(s)) continue;
    if (s->geometry().contains(w->geometry())) continue;  // a background or frame it sits on
    const QRect c = covered_by(s) & in_parent;
    if (c.width() > 1 && c.height() > 2) {
      os << "covered by " << name_of(s) << " (" << c.width() << " px)";
      break;
    }
  }
  return os.str();
}

void measure(QWidget* w, std::vector<cut_t>& out) {
  const QFontMetrics fm(w->font());
  std::string how;
  QString text;
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (!l->pixmap().isNull() || l->text().trimmed().isEmpty()) return;
    text = l->text();
    how = lost(w, label_text_rect(l), l->wordWrap());
  } else if (auto* c = qobject_cast<QCheckBox*>(w); c || qobject_cast<QRadioButton*>(w)) {
    auto* b = static_cast<QAbstractButton*>(w);
    text = b->text();
    if (text.trimmed().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    const QRect cr = w->style()->subElementRect(c ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                &opt, w);
    const QRect tr = fm.boundingRect(cr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text);
    how = lost(w, tr, false);
    if (how.empty() && tr.right() > cr.right())
      how = "cut: text " + std::to_string(tr.width()) + " px, room " + std::to_string(cr.width());
  } else if (auto* b = qobject_cast<QPushButton*>(w); b || qobject_cast<QToolButton*>(w)) {
    auto* ab = static_cast<QAbstractButton*>(w);
    text = ab->text();
    if (text.trimmed().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(ab);
    opt.text = text;
    const QRect cr = b ? w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w) : w->rect().adjusted(3, 0, -3, 0);
    if (wraps_caption(w)) {
      // A button that wraps its caption is measured wrapped.
      const QRect wr = wrapped_caption_rect(w);
      const QRect tr = fm.boundingRect(wr, Qt::AlignCenter | Qt::TextWordWrap, text);
      if (tr.width() > wr.width() || tr.height() > wr.height())
        how = "cut: wrapped text " + std::to_string(tr.width()) + " x " + std::to_string(tr.height()) +
              " px, room " + std::to_string(wr.width()) + " x " + std::to_string(wr.height());
      if (how.empty()) how = lost(w, tr & wr, false);
      if (!how.empty()) out.push_back({name_of(w), shown(text).simplified().toStdString(), how});
      return;
    }
    int need = fm.size(Qt::TextShowMnemonic, text).width();
    if (!ab->icon().isNull()) need += ab->iconSize().width() + 4;
    const QRect tr(cr.center().x() - need / 2, cr.top(), need, cr.height());
    how = lost(w, tr, false);
    if (how.empty() && need > cr.width())
      how = "cut: text " + std::to_string(need) + " px, room " + std::to_string(cr.width());
  } else if (auto* cb = qobject_cast<TAbColBitBtn*>(w)) {
    text = cb->shownText();
    if (text.trimmed().isEmpty()) return;
    const QRect cr = w->rect().adjusted(3, 2, -3, -2);
    const QRect tr = fm.boundingRect(cr, Qt::AlignCenter, text);
    how = lost(w, tr, false);
    if (how.empty() && tr.width() > cr.width())
      how = "cut: text " + std::to_string(tr.width()) + " px, room " + std::to_string(cr.width());
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    text = g->title();
    if (text.trimmed().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = text;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect lr = w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
    const QRect tr(lr.left(), lr.top(), fm.size(Qt::TextShowMnemonic, text).width(), lr.height());
    how = lost(w, tr.intersected(QRect(tr.left(), 0, tr.width(), w->height())), false);
    if (how.empty() && tr.right() > w->width() - 3)
      how = "cut: title " + std::to_string(tr.width()) + " px from " + std::to_string(tr.left()) + " in " +
            std::to_string(w->width());
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // The drop-down list, not the box, has to show every item whole: as it
    // opens (a list may be made and fitted only then).
    if (c->isVisible() && !c->view()->isVisible()) {
      c->showPopup();
      c->hidePopup();
    }
    const QFontMetrics vfm(c->view()->font());
    for (int i = 0; i < c->count(); ++i) {
      const int need = vfm.horizontalAdvance(c->itemText(i)) + 8;
      const int popup = std::max(c->width(), c->view()->minimumWidth());
      if (need > popup) {
        out.push_back({name_of(w) + "#" + std::to_string(i), c->itemText(i).toStdString(),
                       "list " + std::to_string(popup) + " px, item " + std::to_string(need)});
        break;
      }
    }
    // A drop-down shows the choice made whole in its closed box.
    if (!qobject_cast<const choice_box_t*>(c) && !c->isEditable() && c->currentIndex() >= 0) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      const int need = fm.horizontalAdvance(c->currentText()) + 2;
      if (need > field.width())
        out.push_back({name_of(w), c->currentText().toStdString(),
                       "closed box " + std::to_string(field.width()) + " px, choice " + std::to_string(need)});
    }
    // A drop-down that fits its closed box's choice shows every choice whole
    // there too, in the font it draws it in.
    if (const auto* fitting = qobject_cast<const choice_box_t*>(c)) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.editable = c->isEditable();
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      for (int i = 0; i < c->count(); ++i) {
        // The style writes the choice a pixel in from each side of the field.
        const QFont f = fitting->choiceFont(c->itemText(i));
        const int need = QFontMetrics(f).horizontalAdvance(c->itemText(i)) + 2;
        if (need > field.width()) {
          out.push_back({name_of(w) + "#" + std::to_string(i), c->itemText(i).toStdString(),
                         "closed box " + std::to_string(field.width()) + " px, choice " + std::to_string(need) +
                             " in " + std::to_string(QFontInfo(f).pixelSize()) + " px"});
          break;
        }
      }
    }
    return;
  } else if (auto* g = qobject_cast<TStringGrid*>(w)) {
    // Each cell in sight shows its text whole: on one line within its column,
    // or wrapped within its row in a wrapped column; no column runs out of
    // the grid's view.
    const QFontMetrics gfm(g->font());
    const int view_right = g->viewport()->width();
    for (std::int32_t r = 0; r < g->rowCount(); ++r)
      for (std::int32_t col = 0; col < g->colCount(); ++col) {
        const TRect cell = g->cellRect(col, r);
        const QString t = g->cells(col, r);
        if (cell.empty() || t.trimmed().isEmpty()) continue;
        std::string how_cell;
        if (col != g->wrappedCol() && gfm.horizontalAdvance(t) + 2 > std::min(cell.right, view_right) - cell.left) {
          how_cell = "text " + std::to_string(gfm.horizontalAdvance(t) + 2) + " px, cell " +
                     std::to_string(cell.left) + ".." + std::to_string(cell.right) + ", view ends at " +
                     std::to_string(view_right);
        } else if (col == g->wrappedCol() && cell.right > view_right) {
          how_cell = "column ends at " + std::to_string(cell.right) + ", view " + std::to_string(view_right);
        } else if (col == g->wrappedCol()) {
          const QRect room = TStringGrid::wrappedTextRect(cell);
          const QRect tr = gfm.boundingRect(room, TStringGrid::wrap_flags, t);
          if (tr.width() > room.width() || tr.height() > room.height())
            how_cell = "wrapped text " + std::to_string(tr.width()) + " x " + std::to_string(tr.height()) +
                       " px, room " + std::to_string(room.width()) + " x " + std::to_string(room.height());
        }
        if (!how_cell.empty()) {
          out.push_back({name_of(w) + "[" + std::to_string(col) + "," + std::to_string(r) + "]",
                         t.simplified().toStdString(), how_cell});
          return;
        }
      }
    return;
  } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
    const QFontMetrics tfm(bar->font());
    const int pad = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    const QRect vis = visible_rect(bar);
    for (int i = 0; i < bar->count(); ++i) {
      const QString t = bar->tabText(i);
      const QRect r = bar->tabRect(i);
      const int need = tfm.size(Qt::TextShowMnemonic, t).width() + pad;
      if (need > r.width() + 1 || r.left() < vis.left() || r.right() > vis.right())
        out.push_back({name_of(bar) + "#" + std::to_string(i), t.toStdString(),
                       "tab " + std::to_string(r.width()) + " px at " + std::to_string(r.left()) + ", wants " +
                           std::to_string(need) + ", visible " + std::to_string(vis.left()) + ".." +
                           std::to_string(vis.right())});
    }
    return;
  } else {
    return;
  }
  if (!how.empty()) out.push_back({name_of(w), shown(text).simplified().toStdString(), how});
}

// Every caption of the main window that is visible now.
std::vector<cut_t> cut_captions(QWidget* window) {
  std::vector<cut_t> out;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow() && !visible_rect(w).isEmpty()) measure(w, out);
  return out;
}

struct CutCaptions : MainWindow {};

// The trouble-code grid as a controller may fill it: the misfire code the
// fitter meets most, and the code of the language's widest description.
void fill_trouble_codes(TMainForm& w) {
  auto* g = w.findChild<TStringGrid*>("StringGridObdErrors");
  ASSERT_NE(g, nullptr);
  const lang_data_t& lang = localization.selected_language();
  const QFontMetrics fm(g->font());
  text_id_t widest_id = 60300;
  int widest = -1;
  for (const auto& [id, text] : lang.texts) {
    if (id < 60000 || id >= 100000) continue;  // the trouble codes' texts
    if (const int px = fm.horizontalAdvance(QString::fromStdString(lang.text_utf8(id))); px > widest) {
      widest = px;
      widest_id = id;
    }
  }
  g->setCells(0, 0, "P0300");
  g->setCells(1, 0, QString::fromStdString(lang.text_utf8(60300)));
  const text_id_t key = widest_id - 60000;  // letter x 10000 + the code's digits
  g->setCells(0, 1, QString("PCBU"[key / 10000]) + QString::number(key % 10000).rightJustified(4, '0'));
  g->setCells(1, 1, QString::fromStdString(lang.text_utf8(widest_id)));
}

// Where and how large every caption in sight is, to compare two passes.
void add_caption_boxes(QWidget* window, const std::string& view, std::map<std::string, std::string>& out) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<TAbColBitBtn*>(w)) continue;
    // Qt's own parts: a tab bar's scroll arrows, the menu bar's extension.
    if (qobject_cast<QTabBar*>(w->parentWidget()) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QRect g = w->geometry();
    std::ostringstream os;
    os << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << " px " << QFontInfo(w->font()).pixelSize()
       << " " << w->font().family().toStdString();
    out[view + " " + name_of(w) + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(w))] = os.str();
  }
}

// The least size, in pixels, of a font that draws a text a fitter reads.
constexpr int least_text_px = 9;

bool is_caption(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return l->pixmap().isNull() && !l->text().trimmed().isEmpty();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return !b->text().trimmed().isEmpty();
  if (const auto* c = qobject_cast<const TAbColBitBtn*>(w)) return !c->shownText().trimmed().isEmpty();
  return false;
}

// Every text in sight below `window` and the pixel size of the font that
// draws it: a control's own font, or the font a box, a group or an
// instrument draws its text in.
struct drawn_text_t {
  const QWidget* w;
  std::string what;
  QString text;
  int px;
  int given = 0;  // the size of the texts it is drawn among, where it was fitted to its room
};
std::vector<drawn_text_t> drawn_texts(QWidget* window) {
  std::vector<drawn_text_t> out;
  const auto px = [](const QFont& f) { return QFontInfo(f).pixelSize(); };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || visible_rect(w).isEmpty()) continue;
    if (qobject_cast<QTabBar*>(w->parentWidget()) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (auto* legend = dynamic_cast<TLegendLabel*>(w); legend && is_caption(w)) {
      legend->grab();  // paints it as the screen would
      out.push_back({w, "legend", legend->text(), px(legend->shownFont())});
    } else if (is_caption(w)) {
      const QString t = qobject_cast<TAbColBitBtn*>(w) ? static_cast<TAbColBitBtn*>(w)->shownText() : w->property("text").toString();
      out.push_back({w, "caption", t, px(w->font())});
    } else if (auto* g = qobject_cast<TGroupBox*>(w); g && !g->title().trimmed().isEmpty()) {
      out.push_back({w, "title", g->title(), px(g->title_font())});
    } else if (auto* c = qobject_cast<choice_box_t*>(w)) {
      out.push_back({w, "choice", c->currentText(), px(c->choiceFont(c->currentText()))});
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      out.push_back({w, "choice", c->currentText(), px(c->font())});
    } else if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->text().isEmpty()) {
      out.push_back({w, "value", e->text(), px(e->font())});
    } else if (auto* g = qobject_cast<TStringGrid*>(w)) {
      out.push_back({w, "cells", g->cells(0, 0), px(g->font())});
    } else if (auto* b = qobject_cast<QTabBar*>(w)) {
      out.push_back({w, "tabs", b->tabText(0), px(b->font())});
    } else if (auto* d = qobject_cast<ab_dial_base_t*>(w)) {
      // The half dial's unit against the scale's numbers beside it; the
      // round dial's stands between numbers drawn far larger than any
      // caption and is held to the least size only.
      const bool half = qobject_cast<TAb180Meter*>(d) != nullptr;
      out.push_back({w, "unit", d->unit(), px(d->shownUnitFont()), half ? px(d->shownScaleFont()) : 0});
      out.push_back({w, "scale", {}, px(d->shownScaleFont())});
    } else if (auto* b = qobject_cast<ab_bar_base_t*>(w)) {
      out.push_back({w, "bar", b->shownValueText(), px(b->barFont())});
    } else if (auto* l = qobject_cast<TAbLED*>(w); l && !l->caption().trimmed().isEmpty()) {
      out.push_back({w, "lamp", l->caption(), px(l->font())});
    } else if (auto* t = qobject_cast<TAbToggleSwitch*>(w)) {
      out.push_back({w, "switch", t->shownText(), px(t->font())});
    }
  }
  return out;
}

// What breaks the least sizes among the texts in sight: a font under
// `least_text_px`, or a caption the fitting made smaller than two thirds of
// the captions in its row (beside it in its parent), or of its group where
// it stands alone in its row.
std::vector<std::string> too_small_texts(QWidget* window) {
  std::vector<std::string> out;
  const std::vector<drawn_text_t> texts = drawn_texts(window);
  for (const drawn_text_t& t : texts) {
    if (t.px < least_text_px)
      out.push_back(name_of(t.w) + " " + t.what + " \"" + t.text.simplified().toStdString() + "\" in " +
                    std::to_string(t.px) + " px");
    if (t.given > 0 && 3 * t.px < 2 * t.given)
      out.push_back(name_of(t.w) + " " + t.what + " \"" + t.text.simplified().toStdString() + "\" fitted to " +
                    std::to_string(t.px) + " px beside texts of " + std::to_string(t.given) + " px");
    // A fitted caption, and a drop-down's choice beside the captions of its row.
    const bool choice = t.what == "choice";
    const caption_fit_report_t fit = t.what == "caption" ? caption_fit_report(t.w) : caption_fit_report_t{};
    if (!fit.smaller && !choice) continue;
    std::vector<int> row, group;
    for (const drawn_text_t& o : texts) {
      if (o.w == t.w || o.what != "caption" || o.w->parentWidget() != t.w->parentWidget()) continue;
      const caption_fit_report_t of = caption_fit_report(o.w);
      const int given = of.smaller ? of.base_px : o.px;
      group.push_back(given);
      const QRect a = t.w->geometry(), b = o.w->geometry();
      if (std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) >= std::min(a.height(), b.height()) / 2)
        row.push_back(given);
    }
    // The size most of them have (the lower middle one): a heading or a
    // symbol in a larger font among them does not count.
    if (choice) group.clear();
    std::vector<int>& near = row.empty() ? group : row;
    std::sort(near.begin(), near.end());
    const int others = std::max(near.empty() ? 0 : near[(near.size() - 1) / 2], fit.base_px);
    if (3 * t.px < 2 * others)
      out.push_back(name_of(t.w) + " \"" + t.text.simplified().toStdString() + "\" drawn in " +
                    std::to_string(t.px) + " px beside captions of " + std::to_string(others) + " px");
  }
  return out;
}

TEST_F(CutCaptions, EveryCaptionFitsInEveryLanguage) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  // Two channels on the scope: their legends are measured too.
  w.MenuReadings->trigger();
  QApplication::processEvents();
  auto* osc1 = w.findChild<QComboBox*>("ComboBoxOsc1");
  auto* osc2 = w.findChild<QComboBox*>("ComboBoxOsc2");
  ASSERT_TRUE(osc1 && osc2);
  osc1->setCurrentIndex(2);
  w.priv->tab_readings.page->ComboBoxOscChange(osc1);
  osc2->setCurrentIndex(7);
  w.priv->tab_readings.page->ComboBoxOscChange(osc2);
  std::size_t cuts = 0, grown = 0, smaller = 0, small = 0;
  // The design size, and a larger one where fonts grow with the window.
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    item("MenuEnglish")->trigger();
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
    QApplication::processEvents();
    std::map<std::string, std::string> english;
    each_view(w, [&](const std::string& view) { add_caption_boxes(&w, view, english); });
    for (const auto& [code, menu] : complete_languages) {
      item(menu)->trigger();
      QApplication::processEvents();
      fill_trouble_codes(w);
      // widget -> the first view it was seen cut in, and how.
      std::map<std::string, std::pair<std::string, cut_t>> found;
      each_view(w, [&](const std::string& view) {
        for (const cut_t& c : cut_captions(&w))
          if (!found.count(c.widget)) found.emplace(c.widget, std::pair{view, c});
      });
      const std::string where = std::string(code) + " " + std::to_string(size.width()) + "x" +
                                std::to_string(size.height());
      // Every text drawn at least `least_text_px` large, no caption fitted far
      // below its neighbours; each named once, in the first view it shows in.
      std::set<std::string> small_seen;
      each_view(w, [&](const std::string& view) {
        for (const std::string& s : too_small_texts(&w))
          if (small_seen.insert(s).second) {
            ++small;
            std::cout << "  SMALL  " << where << " " << view << " " << s << "\n";
            ADD_FAILURE() << where << " " << view << " " << s;
          }
      });
      for (const auto& [widget, seen] : found) {
        ++cuts;
        std::cout << "  CUT    " << where << " " << seen.first << " " << widget << " \"" << seen.second.text
                  << "\": " << seen.second.how << "\n";
        ADD_FAILURE() << where << " " << seen.first << " " << widget << " \"" << seen.second.text << "\": "
                      << seen.second.how;
      }
      // What the captions gave up to fit: room beside them, or font size.
      for (QWidget* c : w.findChildren<QWidget*>()) {
        const caption_fit_report_t fit = caption_fit_report(c);
        if (!fit.grown && !fit.smaller) continue;
        grown += fit.grown;
        smaller += fit.smaller;
        std::cout << "  fitted " << where << " " << name_of(c);
        if (fit.grown) std::cout << " width " << fit.base_rect.width() << " -> " << c->width();
        if (fit.smaller) std::cout << " font " << fit.base_px << " -> " << QFontInfo(c->font()).pixelSize() << " px";
        std::cout << "\n";
      }
    }
    // Back in English every caption has the box and font it started with.
    item("MenuEnglish")->trigger();
    QApplication::processEvents();
    std::map<std::string, std::string> back;
    each_view(w, [&](const std::string& view) { add_caption_boxes(&w, view, back); });
    for (const auto& [where, box] : english) EXPECT_EQ(back.at(where), box) << where;
  }
  std::cout << "cut captions: " << cuts << "; captions grown: " << grown << ", in a smaller font: " << smaller
            << "; texts too small: " << small << "\n";
  EXPECT_TRUE(boxes.shown.empty());
}

// What of a group box's title lies on the frame or rows under it: its
// glyphs' pixels (those its title's colour changes) against, in each column,
// the first pixel anything else draws there. Empty when the title is clear.
std::string title_on_frame(QGroupBox* g, int& glyph_pixels) {
  const QImage shown = g->grab().toImage();
  // The title drawn in no colour; the controls inside keep theirs.
  struct pinned_t {
    QWidget* w;
    bool own;
    QPalette was;
  };
  std::vector<pinned_t> pinned;
  for (QObject* o : g->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c) continue;
    pinned.push_back({c, c->testAttribute(Qt::WA_SetPalette), c->palette()});
    QPalette own_text = c->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      own_text.setColor(group, QPalette::WindowText, own_text.color(group, QPalette::WindowText));
    c->setPalette(own_text);
  }
  const bool own = g->testAttribute(Qt::WA_SetPalette);
  const QPalette was = g->palette();
  QPalette clear = was;
  clear.setColor(QPalette::WindowText, Qt::transparent);
  g->setPalette(clear);
  const QImage bare = g->grab().toImage();
  g->setPalette(own ? was : QPalette());
  for (const pinned_t& p : pinned) p.w->setPalette(p.own ? p.was : QPalette());
  // A title's glyphs reach at most a line of the box's font below its own;
  // further down a control that follows the box's palette may change with it.
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect lr = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  const int rows = std::min(shown.height(), lr.top() + 2 * g->fontMetrics().height());
  std::ostringstream os;
  glyph_pixels = 0;
  for (int x = 0; x < bare.width(); ++x) {
    int first = 0;
    while (first < bare.height() && bare.pixel(x, first) == bare.pixel(x, 0)) ++first;
    for (int y = 0; y < rows; ++y) {
      if (shown.pixel(x, y) == bare.pixel(x, y)) continue;
      ++glyph_pixels;
      if (y >= first && os.str().empty()) {
        os << "glyph at " << x << "," << y << " on what is drawn from row " << first;
        if (const QWidget* under = g->childAt(x, y)) os << " (" << name_of(under) << ")";
      }
    }
  }
  return os.str();
}

// Which row under a group box its frame's top line runs through: the first
// child in sight whose top lies at or above the line's lowest pixel over the
// child's columns. The frame is found on the box drawn alone, its title in
// no colour and its children left out. Empty when every row lies below.
std::string frame_through_row(QGroupBox* g) {
  const bool own = g->testAttribute(Qt::WA_SetPalette);
  const QPalette was = g->palette();
  QPalette clear = was;
  clear.setColor(QPalette::WindowText, Qt::transparent);
  g->setPalette(clear);
  QImage bare(g->size(), QImage::Format_ARGB32_Premultiplied);
  bare.fill(Qt::transparent);
  g->render(&bare, QPoint(), QRegion(), QWidget::RenderFlags());
  g->setPalette(own ? was : QPalette());
  // The frame's rounded corners and its sides left out: its top line alone.
  constexpr int corner = 8;
  std::ostringstream os;
  for (QObject* o : g->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow() || !c->isVisible()) continue;
    const int from = std::max(corner, c->x()), to = std::min(g->width() - 1 - corner, c->geometry().right());
    for (int x = from; x <= to; ++x) {
      // The line: the first pixel from the top the frame draws, down to the
      // frame's inside (its colour a few rows below).
      int y = 0;
      while (y < bare.height() && bare.pixel(x, y) == bare.pixel(x, 0)) ++y;
      if (y >= bare.height() || y > c->geometry().bottom()) continue;
      const QRgb inside = bare.pixel(x, std::min(bare.height() - 1, y + 6));
      int bottom = y;
      while (bottom + 1 < y + 6 && bare.pixel(x, bottom + 1) != inside) ++bottom;
      if (c->y() <= bottom) {
        os << name_of(c) << " from row " << c->y() << ", the frame's line at rows " << y << ".." << bottom
           << " (column " << x << ")";
        return os.str();
      }
    }
  }
  return {};
}

// No frame or row under a group box's title passes through its glyphs, in
// any language at either size: the title keeps to the height it was given
// in whatever font draws its letters. Nor does the frame's top line run
// through the rows under it: they stand below the title's real height.
TEST_F(CutCaptions, GroupBoxFramesPassNoTitleGlyphs) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  std::size_t titles = 0, crossed = 0;
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
    for (const auto& [code, menu] : complete_languages) {
      item(menu)->trigger();
      QApplication::processEvents();
      std::set<QGroupBox*> seen;
      each_view(w, [&](const std::string& view) {
        for (QGroupBox* g : w.findChildren<QGroupBox*>()) {
          if (!g->isVisible() || g->title().trimmed().isEmpty() || visible_rect(g).isEmpty()) continue;
          if (!seen.insert(g).second) continue;
          ++titles;
          int glyphs = 0;
          const std::string how = title_on_frame(g, glyphs);
          const std::string where = std::string(code) + " " + std::to_string(size.width()) + "x" +
                                    std::to_string(size.height()) + " " + view + " " + name_of(g);
          EXPECT_GT(glyphs, 0) << where << ": no title drawn";
          if (const std::string row = frame_through_row(g); !row.empty()) {
            ++crossed;
            ADD_FAILURE() << where << ": the frame runs through " << row;
          }
          if (how.empty()) continue;
          ++crossed;
          ADD_FAILURE() << where << " \"" << g->title().toStdString() << "\": " << how;
        }
      });
    }
  }
  std::cout << "group box titles looked at: " << titles << ", crossed: " << crossed << "\n";
  EXPECT_GT(titles, 0u);
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// The column headers over the diagnostic page's injector rows, left to
// right: in every language at either size, on the full screen and beside
// the left bar, each header's text keeps two spaces at least from the next
// one's, and none is drawn under 9 px or under two thirds of the
// largest of them: room is made by the layout, not by the font.
TEST_F(CutCaptions, DiagnosticColumnHeadersKeepApart) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  const char* headers[] = {"LabelCutOFF",        "LabelDiagBenzyna",  "LabelDiagGaz",
                           "LabelDiagIjnOffset", "LabelSequenceType", "Label14"};
  // The full screen, then the normal one with the left bar beside the page.
  for (const bool left_bar : {false, true}) {
    if (left_bar) {
      w.CheckBoxShowWelcomeScr->click();
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.PanelLeft->isVisible() && w.PanelLeft->x() >= 0; }, 30000));
    }
    for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
      w.resize(size);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
      for (const auto& [code, menu] : complete_languages) {
        item(menu)->trigger();
        w.MenuDiagnostic->trigger();
        auto* sheets = w.findChild<QTabWidget*>("PageControlDiag");
        ASSERT_NE(sheets, nullptr);
        show_sheet(sheets, sheets->indexOf(w.findChild<QWidget*>("TabSheet6")));
        const std::string where = std::string(code) + " " + std::to_string(size.width()) + "x" +
                                  std::to_string(size.height()) + (left_bar ? " with the left bar" : "");
        std::vector<std::pair<const QLabel*, QRect>> texts;
        int largest = 0;
        for (const char* name : headers) {
          const auto* l = w.findChild<QLabel*>(name);
          ASSERT_NE(l, nullptr) << name;
          ASSERT_TRUE(l->isVisible()) << where << " " << name;
          // What of its text the label draws: the rest is cut, found apart.
          texts.emplace_back(l, label_text_rect(l).translated(l->pos()) & l->geometry());
          largest = std::max(largest, QFontInfo(l->font()).pixelSize());
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const auto& [l, r] = texts[i];
          const int px = QFontInfo(l->font()).pixelSize();
          EXPECT_GE(px, 9) << where << " " << name_of(l);
          EXPECT_GE(3 * px, 2 * largest) << where << " " << name_of(l) << ": " << px << " px beside " << largest;
          if (i + 1 == texts.size()) continue;
          const auto& [next, nr] = texts[i + 1];
          // Two spaces of the header's font between at least: one would read
          // the two headers as one caption ("cut off petrol").
          const int space = l->fontMetrics().horizontalAdvance(QLatin1Char(' '));
          EXPECT_GE(nr.left() - r.right() - 1, 2 * space)
              << where << " \"" << l->text().toStdString() << "\" ends at " << r.right() << ", \""
              << next->text().toStdString() << "\" begins at " << nr.left();
        }
      }
    }
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// The font sizes, in pixels, of the grids in sight.
void add_grid_fonts(QWidget* window, std::map<std::string, int>& grids) {
  for (TStringGrid* g : window->findChildren<TStringGrid*>())
    if (g->isVisible() && !visible_rect(g).isEmpty()) grids[name_of(g)] = QFontInfo(g->font()).pixelSize();
}

// At 1000 x 768 no grid draws its cells, and no group box its title, in a
// smaller font than the injector vector grids, the smallest the other grids
// are laid out with: a title in letters that need a taller line (Thai) is
// made smaller only as far as its glyphs need. A language change lays out
// and sizes every control as a resize after it would: a menu bar of another
// height leaves another client area, and a typeface with a taller line
// (Calibri, for Thai) takes the size the control was designed with in its own.
TEST_F(CutCaptions, NoGridOrGroupTitleSmallerThanTheVectorGridsAt1000x768) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  const QSize size(1000, 768);
  w.resize(size);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
  // Where each named control in sight stands, and its font size.
  const auto controls_in_sight = [&] {
    std::map<std::string, std::string> seen;
    each_view(w, [&](const std::string& view) {
      for (QWidget* c : w.findChildren<QWidget*>()) {
        const QString name = c->objectName();
        if (!c->isVisible() || name.isEmpty() || name.startsWith("qt_") || visible_rect(c).isEmpty()) continue;
        const QRect r(c->mapTo(&w, QPoint()), c->size());
        std::ostringstream os;
        os << QFontInfo(c->font()).pixelSize() << " px at " << r.x() << "," << r.y() << " " << r.width() << "x"
           << r.height();
        seen[view + " " + name_of(c)] = os.str();
      }
    });
    return seen;
  };
  for (const auto& [code, menu] : complete_languages) {
    item(menu)->trigger();
    QApplication::processEvents();
    const std::map<std::string, std::string> switched = controls_in_sight();
    // As a drag would: the layout works every font out again.
    for (const QSize s : {size + QSize(1, 1), size}) {
      w.resize(s);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == s; }, 60000));
    }
    QApplication::processEvents();
    const std::map<std::string, std::string> resized = controls_in_sight();
    for (const auto& [name, how] : resized) {
      const auto it = switched.find(name);
      EXPECT_TRUE(it == switched.end() || it->second == how)
          << code << " " << name << ": " << it->second << " when switched, " << how << " resized";
    }
    std::map<std::string, int> grids, titles;
    each_view(w, [&](const std::string&) {
      add_grid_fonts(&w, grids);
      for (TGroupBox* g : w.findChildren<TGroupBox*>())
        if (g->isVisible() && !g->title().trimmed().isEmpty() && !visible_rect(g).isEmpty())
          titles[name_of(g)] = text_fit::pixel_size(g->title_font());
    });
    ASSERT_TRUE(grids.count("StringGridM1")) << code;
    const int least = grids.at("StringGridM1");
    EXPECT_GE(grids.size(), 14u) << code;
    EXPECT_FALSE(titles.empty()) << code;
    for (const auto& [name, px] : grids) EXPECT_GE(px, least) << code << " " << name;
    for (const auto& [name, px] : titles) EXPECT_GE(px, least) << code << " title of " << name;
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// The value dialog and the 3D mapping window, at the sizes they open with.
TEST_F(CutCaptions, SubWindowCaptionsFitInEveryLanguage) {
  TMainForm& w = open_window();
  QWidget* windows[] = {modify_value_form(), w.mapping3d_window()};
  std::size_t cuts = 0;
  for (const auto& [code, menu] : complete_languages) {
    item(menu)->trigger();
    for (QWidget* sub : windows) {
      ASSERT_NE(sub, nullptr);
      sub->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(sub, 60000));
      QApplication::processEvents();
      for (const std::string& s : too_small_texts(sub))
        ADD_FAILURE() << code << " " << sub->objectName().toStdString() << " " << s;
      for (const cut_t& c : cut_captions(sub)) {
        ++cuts;
        std::cout << "  CUT    " << code << " " << sub->objectName().toStdString() << " " << c.widget << " \""
                  << c.text << "\": " << c.how << "\n";
        ADD_FAILURE() << code << " " << c.widget << " \"" << c.text << "\": " << c.how;
      }
      sub->hide();
    }
  }
  std::cout << "cut captions of the sub-windows: " << cuts << "\n";
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// The rows of pixels `text` inks in `f`, drawn alone on white.
int ink_rows(const QFont& f, const QString& text) {
  const QFontMetrics fm(f);
  QImage img(fm.horizontalAdvance(text) + 40, 4 * fm.height() + 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(20, 20 + 2 * fm.height()), text);
  }
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// The value dialog's action list in every language: its rows do not run
// into each other, each lies whole in the list and is as tall as its text's
// box, the marks above and below Thai letters included, and each row shows
// its text whole: the rows it inks in its row are as many as it inks drawn
// alone.
TEST_F(CutCaptions, ValueDialogRowsHoldTheirTextsInEveryLanguage) {
  open_window();
  TModifyValueForm* v = modify_value_form();
  ASSERT_NE(v, nullptr);
  QListWidget* list = v->ListBoxSelectOpt;
  for (const auto& [code, menu] : complete_languages) {
    item(menu)->trigger();
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v, 60000));
    QApplication::processEvents();
    QWidget* view = list->viewport();
    std::vector<QString> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text());
    // Each text alone, nothing selected or current to draw over it.
    list->selectionModel()->clearSelection();
    list->selectionModel()->clearCurrentIndex();
    for (int i = 0; i < list->count(); ++i) {
      const QRect row = list->visualItemRect(list->item(i));
      SCOPED_TRACE(std::string(code) + " row " + std::to_string(i) + " \"" + texts[i].toStdString() + "\"");
      EXPECT_TRUE(view->rect().contains(row)) << row.top() << ".." << row.bottom() << " in " << view->height();
      if (i > 0) {
        EXPECT_GT(row.top(), list->visualItemRect(list->item(i - 1)).bottom());
      }
      // The text's box as the font measures it, of every font that draws
      // its letters, fits the row's height.
      EXPECT_LE(list->fontMetrics().boundingRect(texts[i]).height(), row.height());
      for (int k = 0; k < list->count(); ++k) list->item(k)->setText(k == i ? texts[i] : QString());
      const QImage shown = view->grab().toImage();
      const QRgb ground = shown.pixel(view->width() - 2, std::clamp(row.center().y(), 0, view->height() - 1));
      int first = -1, last = -1;
      for (int y = std::max(0, row.top()); y <= std::min(row.bottom(), shown.height() - 1); ++y)
        for (int x = row.left(); x < std::min(row.right(), shown.width()); ++x)
          if (shown.pixel(x, y) != ground) {
            if (first < 0) first = y;
            last = y;
            break;
          }
      ASSERT_GE(first, 0) << "no text drawn";
      // A pixel either way for where the text falls on the pixel grid.
      EXPECT_GE(last - first + 1, ink_rows(list->font(), texts[i]) - 1)
          << "inked " << first << ".." << last << " of the row's " << row.top() << ".." << row.bottom();
    }
    for (int k = 0; k < list->count(); ++k) list->item(k)->setText(texts[k]);
    v->hide();
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// The widest text each box that shows a value may be given: the values'
// formats at the ends of their plausible ranges. Boxes by object name; a
// number after the name is any of the row's boxes.
struct widest_value_t {
  const char* name;  // regular expression over the whole object name
  const char* text;
};
const widest_value_t widest_values[] = {
    // The OBD sheet, in the order of its items: trims, lambda voltages, load,
    // coolant, inlet pressure, revolutions, speed, ignition timing, inlet
    // temperature, airflow, throttle.
    {"EditOdb[1-4]", "-100.00"},   {"EditOdb([5-9]|1[0-2])", "1.275"}, {"EditOdb13", "100.00"},
    {"EditOdb14", "-40"},          {"EditOdb15", "255"},               {"EditOdb16", "8000.00"},
    {"EditOdb17", "255"},          {"EditOdb18", "-64.0"},             {"EditOdb19", "-40"},
    {"EditOdb20", "655.35"},       {"EditOdb21", "100.00"},            {"EditActualCorrObd", "-100.0"},
    // The logger's, the recorder's and the replay's counters.
    {"Label(Log|RecTrip|PlayTrip)HNr", "999"}, {"Label(Log|RecTrip|PlayTrip)(Min|Sec)Nr", "59"},
    {"Label(Log|RecTrip|PlayTrip)FrameNr", "99999"}, {"LabelPlayTripFrameTotalNr", "[/99999]"},
    {"LabelPlayTripFramePerc", "100.00%"},
    // The status panel's OBD trims, the injector numbers there and on the
    // diagnostic sheet, the adaptation's injection times.
    {"EditObdK[SL]T", "-100.00"},  {"Label(PasInj|Din)[1-8]", "8"}, {"LabelAdaptInjT(Petr|Gas)V", "25.00 "},
    // The parameters page: the valve delay now, the beep time and brightness in percent.
    {"PanelDelayValvCurr", "25.5"}, {"Edit(BeepTime|SwitchBright)", "100"},
    // The advanced page's live outputs: percent curves and vectors, the
    // millisecond ones, the emission correction applied now.
    {"Edit(DiffPEnr|M3MixtRich)", "-100.0"}, {"Edit(DiffPOffset|MinInjDifP|M[1-4][A-Za-z]+)", "-5.000"},
    {"EditEmisActualCor", "-25.0"},
};

// A number box's edit shows the wider of its formatted limits.
std::optional<QString> widest_spin_text(const QWidget* w) {
  const auto* spin = qobject_cast<const TAbNumSpin*>(w->parentWidget());
  if (!spin || !qobject_cast<const QLineEdit*>(w)) return std::nullopt;
  const std::string f = spin->format().toStdString();
  const QString lo = QString::fromStdString(format_float(f, spin->minValue()));
  const QString hi = QString::fromStdString(format_float(f, spin->maxValue()));
  return w->fontMetrics().horizontalAdvance(lo) > w->fontMetrics().horizontalAdvance(hi) ? lo : hi;
}

const widest_value_t* widest_value_of(const QWidget* w) {
  for (const widest_value_t& v : widest_values)
    if (QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(v.name))).match(w->objectName()).hasMatch())
      return &v;
  return nullptr;
}

// What of `text` a value box would not show.
std::string value_lost(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins m = e->textMargins();
    constexpr int line_edit_margin = 2;  // the edit's own room at each side of its text
    const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                           .marginsRemoved(m)
                           .adjusted(line_edit_margin, 0, -line_edit_margin, 0);
    // The edit scrolls its text unless the text and a pixel beside it fit.
    const int need = e->fontMetrics().horizontalAdvance(text) + 1;
    if (need > room.width())
      return "text " + std::to_string(need) + " px, room " + std::to_string(room.width());
    QRect tr = room;
    if (e->alignment() & Qt::AlignRight) tr.setLeft(room.right() - need);
    else if (e->alignment() & Qt::AlignHCenter) tr = QRect(room.center().x() - need / 2, room.top(), need, room.height());
    else tr.setWidth(need);
    return lost(w, tr, false);
  }
  auto* l = qobject_cast<QLabel*>(w);
  const QString was = l->text();
  l->setText(text);
  std::string how = lost(w, label_text_rect(l), l->wordWrap());
  l->setText(was);
  return how;
}

bool looks_like_a_value(const QWidget* w) {
  static const QRegularExpression number(QStringLiteral("^[\\s\\[/+-]*[0-9]"));
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly() || number.match(e->text()).hasMatch();
  if (const auto* l = qobject_cast<const QLabel*>(w)) return number.match(l->text()).hasMatch();
  return false;
}

// Values shown whole: at the design size and at 1000 x 768, in English and
// every complete language, each box that shows a value shows its widest
// plausible value whole, neither cut by its box nor covered by a neighbour.
TEST_F(CutCaptions, EveryValueShowsWholeInEveryLanguage) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  std::size_t cuts = 0, measured = 0;
  for (const QSize size : {QSize(805, 695), QSize(1000, 768)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 30000));
    for (const auto& [code, menu] : complete_languages) {
      item(menu)->trigger();
      QApplication::processEvents();
      std::set<std::string> seen;
      each_view(w, [&](const std::string& view) {
        for (QWidget* c : w.findChildren<QWidget*>()) {
          if (!c->isVisible() || c->isWindow() || visible_rect(c).isEmpty()) continue;
          if (!qobject_cast<QLineEdit*>(c) && !qobject_cast<QLabel*>(c)) continue;
          const widest_value_t* v = widest_value_of(c);
          const std::optional<QString> spin_text = widest_spin_text(c);
          const std::string name = name_of(c);
          if (!v && !spin_text) {
            // A new value box needs its widest value in the table.
            if (looks_like_a_value(c) && seen.insert(name).second)
              ADD_FAILURE() << "value box with no widest value: " << view << " " << name << " \""
                            << c->property("text").toString().toStdString() << "\"";
            continue;
          }
          if (!seen.insert(name).second) continue;
          ++measured;
          const QString text = spin_text ? *spin_text : QString::fromUtf8(v->text);
          const std::string how = value_lost(c, text);
          if (how.empty()) continue;
          ++cuts;
          const std::string where = std::string(code) + " " + std::to_string(size.width()) + "x" +
                                    std::to_string(size.height()) + " " + view + " " + name;
          std::cout << "  CUT    " << where << " \"" << text.toStdString() << "\": " << how << "\n";
          ADD_FAILURE() << where << " \"" << text.toStdString() << "\": " << how;
        }
      });
    }
  }
  std::cout << "values measured: " << measured << ", cut: " << cuts << "\n";
  EXPECT_GT(measured, 0u);
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// A temperature out of any sensor's range (a broken sensor, a stray word
// from the controller) shows on every box that shows a temperature whole or
// as the plain out-of-range mark, never cut to a piece that could pass for a
// temperature; one in range shows whole. At both sizes.
TEST_F(CutCaptions, TemperaturesOutOfRangeShowWholeOrAsTheMark) {
  start_sim();
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  connect_online();
  w.MenuReadings->trigger();
  // The readings page's two temperature bars and the status panel's.
  const char* const boxes_shown[] = {"AbBarOdTR", "AbBarOdTg", "AbBarPasTr", "AbBarPasTg"};
  const std::int16_t values[] = {85, -40, 150, 7966, -7966, -32768, 32767};
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
    for (const std::int16_t v : values) {
      for (const unsigned field : {ecu_sim::field::gas_temp, ecu_sim::field::reducer_temp})
        sim->hold_reading(field, static_cast<std::uint16_t>(v));
      ASSERT_TRUE(QTest::qWaitFor([&] { return drv::get_gas_temp() == v && drv::get_reducer_temp() == v; }, 60000))
          << v;
      wait_poll_ticks(w, 2);
      for (const char* name : boxes_shown) {
        auto* bar = w.findChild<TAbBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        const std::string where = std::string(name) + " " + std::to_string(size.width()) + " at " + std::to_string(v);
        ASSERT_TRUE(bar->isVisible()) << where;
        const QString whole = bar->valueText();
        EXPECT_TRUE(whole == QString::number(v) || whole.startsWith(QString::number(v) + " ")) << where << ": " << whole.toStdString();
        bar->grab();  // paints it as the screen would
        const QString shown = bar->shownValueText();
        const QFontMetricsF fm(bar->barFont());
        EXPECT_LE(fm.horizontalAdvance(shown), bar->shownValueRoom()) << where << ": \"" << shown.toStdString() << "\"";
        if (fm.horizontalAdvance(whole) <= bar->shownValueRoom()) {
          EXPECT_EQ(shown, whole) << where;
        } else {
          std::cout << "  MARKED " << where << " \"" << whole.toStdString() << "\" as \"" << shown.toStdString()
                    << "\"\n";
          EXPECT_TRUE(!shown.isEmpty() && shown.count(QLatin1Char('#')) == shown.size())
              << where << ": \"" << shown.toStdString() << "\" for \"" << whole.toStdString() << "\"";
        }
      }
    }
  }
  EXPECT_TRUE(boxes.shown.empty());
}

// Every page and sheet with the status panel, the value dialog and a curve
// window, in Thai and Russian at both sizes, while the simulated engine runs
// and every reading moves: looked at by eye.
TEST_F(CutCaptions, ScreenshotsWhileTheEngineRuns) {
  ecu_sim::options o;
  o.warm_engine = true;
  o.restless = true;
  sim = std::make_unique<ecu_sim::simulator>(o);
  sim->set_image(ecu_sim::engine_image());
  sim->start();
  setenv("TALVOR_PORTS", ("COM" + std::to_string(sim_com) + "=" + sim->slave_path()).c_str(), 1);
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  connect_online();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drv::get_rpm() > 0; }, 30000));
  // Two channels on the scope, one of them a temperature.
  auto* osc1 = w.findChild<QComboBox*>("ComboBoxOsc1");
  auto* osc2 = w.findChild<QComboBox*>("ComboBoxOsc2");
  ASSERT_TRUE(osc1 && osc2);
  osc1->setCurrentIndex(2);
  w.priv->tab_readings.page->ComboBoxOscChange(osc1);
  osc2->setCurrentIndex(7);
  w.priv->tab_readings.page->ComboBoxOscChange(osc2);
  const std::pair<const char*, const char*> shots[] = {{"th", "MenuThai"}, {"ru", "MenuRussian"}};
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
    for (const auto& [code, menu] : shots) {
      item(menu)->trigger();
      const QString prefix = QString(TALVOR_SCREENSHOT_DIR) + "/running_" + code + "_" + QString::number(size.width());
      each_view(w, [&](const std::string& view) {
        wait_poll_ticks(w, 4);  // a few live frames on this view
        QString name = QString::fromStdString(view);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        EXPECT_TRUE(w.grab().save(prefix + "_" + name + ".png")) << name.toStdString();
      });
    }
  }
  // The value dialog and a curve window, in each language.
  w.MenuAdvanced->trigger();
  w.build_page(w.TabAdvanced);
  adv_page_t& adv = *w.priv->tab_advanced.page;
  adv.PageControlAdvanced->setCurrentWidget(adv.TabSheetAdvInj);
  adv.StringGridM2->setRow(2);
  for (const auto& [code, menu] : shots) {
    item(menu)->trigger();
    ASSERT_NE(modify_value_form(), nullptr);
    ModifyValueForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ModifyValueForm, 60000));
    EXPECT_TRUE(ModifyValueForm->grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/running_" + code + "_value_dialog.png"));
    ModifyValueForm->hide();
    adv.ButtonM2->click();
    QWidget* curve = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->inherits("TMap2DForm")) curve = top;
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(curve, 60000));
    wait_poll_ticks(w, 4);
    EXPECT_TRUE(curve->grab().save(QString(TALVOR_SCREENSHOT_DIR) + "/running_" + code + "_curve.png"));
    curve->hide();
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

// Every page and sheet, looked at by eye.
TEST_F(CutCaptions, Screenshots) {
  TMainForm& w = open_window();
  item("MenuViewAll")->trigger();
  const std::pair<const char*, const char*> shots[] = {
      {"pl", "MenuPolish"}, {"ru", "MenuRussian"}, {"el", "MenuGreece"}, {"de", "MenuGerman"}, {"th", "MenuThai"}};
  for (const QSize size : {QSize(1000, 768), QSize(1600, 1000)}) {
    w.resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == size; }, 60000));
    for (const auto& [code, menu] : shots) {
      item(menu)->trigger();
      each_view(w, [&](const std::string& view) {
        QString name = QString::fromStdString(view);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString file = QString(TALVOR_SCREENSHOT_DIR) + "/captions_" + code + "_" +
                             QString::number(size.width()) + "_" + name + ".png";
        EXPECT_TRUE(w.grab().save(file)) << file.toStdString();
      });
    }
  }
  item("MenuEnglish")->trigger();
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace main_window_test
