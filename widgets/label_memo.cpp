#include "widgets/label_memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDataStream>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPointer>
#include <QTextDocument>

#include <typeinfo>
#include <utility>
#include <unordered_map>

#include "widgets/edit.h"
#include "widgets/paint_memo.h"

namespace widgets {
namespace {

// Everything a plain QLabel's paint depends on besides the pixels under it.
struct look_t {
  QSize size;
  QString text, sheet;
  QFont font;
  QMargins contents;
  qint64 palette = 0, pixmap = 0;
  const QStyle* style = nullptr;
  int format = 0, alignment = 0, margin = 0, indent = 0, direction = 0, frame = 0, line = 0, mid_line = 0,
      foreground = 0, background = 0;
  bool wrap = false, enabled = false, under_mouse = false, focus = false, active = false;
  bool operator==(const look_t&) const = default;
};

look_t look_of(const QLabel& l) {
  return {l.size(),
          l.text(),
          l.styleSheet(),
          l.font(),
          l.contentsMargins(),
          l.palette().cacheKey(),
          l.pixmap().cacheKey(),
          l.style(),
          static_cast<int>(l.textFormat()),
          static_cast<int>(l.alignment()),
          l.margin(),
          l.indent(),
          static_cast<int>(l.layoutDirection()),
          l.frameStyle(),
          l.lineWidth(),
          l.midLineWidth(),
          static_cast<int>(l.foregroundRole()),
          static_cast<int>(l.backgroundRole()),
          l.wordWrap(),
          l.isEnabled(),
          l.underMouse(),
          l.hasFocus(),
          l.isActiveWindow()};
}

// A QLabel itself (no subclass, whose paint may depend on more), showing
// plain text or a picture, that paints over what lies under it and draws no
// selection.
bool keepable(const QLabel& l) {
  if (typeid(l) != typeid(QLabel) || l.testAttribute(Qt::WA_OpaquePaintEvent) || l.movie() || !l.picture().isNull())
    return false;
  if (l.textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
    return false;
  return l.textFormat() == Qt::PlainText || (l.textFormat() == Qt::AutoText && !Qt::mightBeRichText(l.text()));
}

// Pixels a glyph may reach past the room its text measures (a slanted or
// overhanging last glyph).
constexpr int overhang = 4;

// Dragging the window's size makes most captions and check boxes a pixel or
// two wider or narrower at every other step, and they draw the same. A
// plain caption or check box whose text starts at its left and never runs
// past its width draws all it draws within the first columns its size hint
// gives, wherever its right edge lies: the width of that part, or 0 where
// its drawing may depend on its width.
// A style sheet that reaches the widget may give it a border or a ground
// across all its width.
int left_part_width(const QWidget& w, Qt::Alignment alignment) {
  if (w.layoutDirection() != Qt::LeftToRight || w.testAttribute(Qt::WA_StyleSheet)) return 0;
  const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
  if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading && horizontal != Qt::Alignment()) return 0;
  const int part = w.sizeHint().width() + overhang;
  return part <= w.width() ? part : 0;
}

int left_part_width(const QLabel& l) {
  if (l.wordWrap() || l.frameShape() != QFrame::NoFrame || !l.pixmap().isNull() || l.text().isEmpty()) return 0;
  return left_part_width(l, l.alignment());
}

// A check box draws its box and its text from the left, whatever its
// alignment (a check box has none).
int left_part_width(const QCheckBox& c) { return c.text().isEmpty() ? 0 : left_part_width(c, Qt::AlignLeft); }

// What the paints of a widget drawn by its style alone depend on besides the
// pixels under it, common to check boxes and edits; `width`: the widget's,
// or that of the part that holds all its drawing.
void put_widget_look(QDataStream& s, const QWidget& w, int width) {
  s << QSize(width, w.height()) << w.font() << w.palette().cacheKey() << quintptr(w.style()) << w.styleSheet()
    << static_cast<int>(w.layoutDirection()) << w.isEnabled() << w.underMouse() << w.hasFocus()
    << w.isActiveWindow() << w.testAttribute(Qt::WA_Hover) << w.contentsMargins().left()
    << w.contentsMargins().top() << w.contentsMargins().right() << w.contentsMargins().bottom()
    << w.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

// A QCheckBox itself (no subclass): its paint is its state, text and icon
// as the style draws them.
// Under the mouse it shows whether the mouse is over its box or its text,
// which no look tells: drawn as ever there.
bool keepable(const QCheckBox& c) {
  return typeid(c) == typeid(QCheckBox) && !c.testAttribute(Qt::WA_OpaquePaintEvent) && !c.underMouse();
}

QByteArray look_of(const QCheckBox& c, int part_width) {
  QByteArray look;
  QDataStream s(&look, QIODevice::WriteOnly);
  put_widget_look(s, c, part_width > 0 ? part_width : c.width());
  s << (part_width > 0);
  s << c.text() << static_cast<int>(c.checkState()) << c.isDown() << c.icon().cacheKey() << c.iconSize();
  return look;
}

// A read-only line edit (QLineEdit or the plain edits, which paint as it
// does) out of focus, with nothing selected and no buttons in it, showing
// its text as it is: it draws no cursor, and where its text fits its
// scroll follows from its text and size alone.
bool keepable(const QLineEdit& e) {
  const std::type_info& t = typeid(e);
  if (t != typeid(QLineEdit) && t != typeid(TEdit) && t != typeid(TCustomEdit)) return false;
  return e.isReadOnly() && !e.hasFocus() && !e.hasSelectedText() && e.actions().isEmpty() &&
         e.echoMode() == QLineEdit::Normal && e.inputMask().isEmpty() && !e.testAttribute(Qt::WA_OpaquePaintEvent);
}

QByteArray look_of(const QLineEdit& e) {
  QByteArray look;
  QDataStream s(&look, QIODevice::WriteOnly);
  put_widget_look(s, e, e.width());
  const QMargins m = e.textMargins();
  s << e.text() << e.displayText() << e.placeholderText() << static_cast<int>(e.alignment()) << e.hasFrame()
    << e.cursorPosition() << e.isModified() << e.hasAcceptableInput() << m.left() << m.top() << m.right()
    << m.bottom() << static_cast<int>(e.cursorMoveStyle());
  return look;
}

// Whether an edit's text fits in it with room to spare, so that it is not
// scrolled by where its cursor went before.
bool text_fits(const QLineEdit& e) {
  const QMargins m = e.textMargins() + e.contentsMargins();
  // The frame and the style's margins take a few pixels on each side; a
  // text that fits with that much to spare is never scrolled.
  constexpr int frame_room = 16;
  return QFontMetrics(e.font()).horizontalAdvance(e.displayText()) + m.left() + m.right() + frame_room <=
         e.width();
}

// Watches the labels, check boxes and edits it is installed on: a paint over
// the same pixels of one that looks the same is put back, any other is the
// widget's own and is kept.
class label_memo_t final : public QObject {
 public:
  using QObject::QObject;

  void watch(QWidget& w) {
    if (watched_.count(&w)) return;
    watched_.emplace(&w, kept_t());
    w.installEventFilter(this);
    connect(&w, &QObject::destroyed, this, [this](QObject* o) { watched_.erase(o); });
  }

  int put_back(const QWidget& w) const {
    const auto it = watched_.find(&w);
    return it == watched_.end() ? 0 : it->second.memo.replays();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    const auto it = watched_.find(o);
    if (it == watched_.end()) return false;
    switch (e->type()) {
      case QEvent::Paint:
        break;
      // A new look from a style sheet of the widget or a parent; a widget
      // out of sight keeps no pictures.
      case QEvent::StyleChange:
      case QEvent::Polish:
      case QEvent::DynamicPropertyChange:
      case QEvent::Hide:
        it->second = kept_t{};
        return false;
      default:
        return false;
    }
    auto& w = *static_cast<QWidget*>(o);
    kept_t& kept = it->second;
    auto* label = qobject_cast<QLabel*>(&w);
    auto* check = label ? nullptr : qobject_cast<QCheckBox*>(&w);
    auto* edit = label || check ? nullptr : qobject_cast<QLineEdit*>(&w);
    // A widget whose text changed since its last paint shows a live
    // reading: drawn as ever, nothing kept.
    const QString text = label ? label->text() : check ? check->text() : edit ? edit->text() : QString();
    if (text != kept.last_text) {
      kept.last_text = text;
      return false;
    }
    look_t look;
    QByteArray styled_look;
    bool same_look = false;
    // The part of the widget its paint is kept for: all of it, or the
    // columns that hold all it draws.
    int part_width = 0;
    if (label) {
      if (!keepable(*label)) return false;
      look = look_of(*label);
      part_width = left_part_width(*label);
      if (part_width > 0) look.size.setWidth(-part_width);
      same_look = look == kept.look;
    } else if (check) {
      if (!keepable(*check)) return false;
      part_width = left_part_width(*check);
      styled_look = look_of(*check, part_width);
      same_look = styled_look == kept.styled_look;
    } else if (edit) {
      if (!keepable(*edit)) return false;
      styled_look = look_of(*edit);
      same_look = styled_look == kept.styled_look;
      // Kept only where its text fits; a look kept was found to fit.
      if (!same_look && !text_fits(*edit)) return false;
    } else {
      return false;
    }
    const QRegion region = static_cast<QPaintEvent*>(e)->region();
    {
      QPainter p(&w);
      const QRect part(0, 0, part_width > 0 ? part_width : w.width(), w.height());
      if (kept.memo.replay(p, w, part, region, same_look)) return true;
      kept.memo.before(w, region);
    }
    // The widget paints itself (its own event handler, as delivery would go
    // on to it), then what it drew is kept.
    static_cast<QObject&>(w).event(e);
    if (kept.memo.after()) {
      kept.look = std::move(look);
      kept.styled_look = std::move(styled_look);
    }
    return true;
  }

 private:
  struct kept_t {
    paint_memo_t memo;
    look_t look;
    QByteArray styled_look;
    QString last_text;
  };
  std::unordered_map<const QObject*, kept_t> watched_;
};

// Finds the labels as they are made ready to show.
class label_finder_t final : public QObject {
 public:
  explicit label_finder_t(QObject* parent) : QObject(parent), memo_(new label_memo_t(this)) {}
  label_memo_t& memo() { return *memo_; }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Polish) return false;
    if (auto* l = qobject_cast<QLabel*>(o); l && typeid(*l) == typeid(QLabel)) memo_->watch(*l);
    if (auto* c = qobject_cast<QCheckBox*>(o); c && typeid(*c) == typeid(QCheckBox)) memo_->watch(*c);
    if (auto* l = qobject_cast<QLineEdit*>(o);
        l && (typeid(*l) == typeid(QLineEdit) || typeid(*l) == typeid(TEdit) || typeid(*l) == typeid(TCustomEdit)))
      memo_->watch(*l);
    return false;
  }

 private:
  label_memo_t* memo_;
};

QPointer<label_finder_t>& finder() {
  static QPointer<label_finder_t> f;
  return f;
}

}  // namespace

void keep_label_paints() {
  if (finder() || !qApp) return;
  finder() = new label_finder_t(qApp);
  qApp->installEventFilter(finder());
}

int label_paints_put_back(const QWidget& w) { return finder() ? finder()->memo().put_back(w) : 0; }

}  // namespace widgets
