#include "widgets/label_memo.h"

#include <QApplication>
#include <QLabel>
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

// Watches the labels it is installed on: a paint over the same pixels of a
// label that looks the same is put back, any other is the label's own and
// is kept.
class label_memo_t final : public QObject {
 public:
  using QObject::QObject;

  void watch(QLabel& l) {
    if (watched_.count(&l)) return;
    watched_.emplace(&l, kept_t());
    l.installEventFilter(this);
    connect(&l, &QObject::destroyed, this, [this](QObject* o) { watched_.erase(o); });
  }

  int put_back(const QLabel& l) const {
    const auto it = watched_.find(&l);
    return it == watched_.end() ? 0 : it->second.memo.replays();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    const auto it = watched_.find(o);
    if (it == watched_.end()) return false;
    switch (e->type()) {
      case QEvent::Paint:
        break;
      // A new look from a style sheet of the label or a parent; a label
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
    auto& l = static_cast<QLabel&>(*static_cast<QWidget*>(o));
    kept_t& kept = it->second;
    // A label whose text changed since its last paint shows a live reading:
    // drawn as ever, nothing kept.
    const QString text = l.text();
    if (text != kept.last_text) {
      kept.last_text = text;
      return false;
    }
    if (!keepable(l)) return false;
    look_t look = look_of(l);
    const QRegion region = static_cast<QPaintEvent*>(e)->region();
    {
      QPainter p(&l);
      if (kept.memo.replay(p, l, region, look == kept.look)) return true;
      kept.memo.before(l, region);
    }
    // The label paints itself (its own event handler, as delivery would go
    // on to it), then what it drew is kept.
    static_cast<QObject&>(l).event(e);
    if (kept.memo.after()) kept.look = std::move(look);
    return true;
  }

 private:
  struct kept_t {
    paint_memo_t memo;
    look_t look;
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
    if (e->type() == QEvent::Polish)
      if (auto* l = qobject_cast<QLabel*>(o); l && typeid(*l) == typeid(QLabel)) memo_->watch(*l);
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

int label_paints_put_back(const QLabel& label) { return finder() ? finder()->memo().put_back(label) : 0; }

}  // namespace widgets
