#include "widgets/backdrop.h"

#include <QApplication>
#include <QFrame>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QPointer>
#include <QTimer>

#include <bit>

#include "widgets/ab_controls.h"

namespace widgets {

namespace {

// Only these paint nothing but their background and, for a frame, its edge;
// any other class may paint anything.
bool plain_class(const QWidget& w) {
  const char* name = w.metaObject()->className();
  return qstrcmp(name, "QWidget") == 0 || qstrcmp(name, "QFrame") == 0;
}

// The topmost visible sibling stacked under `c` that reaches into `r` (in
// the parent's coordinates), or null.
QWidget* sibling_under(const QWidget& c, const QRect& r) {
  QWidget* top = nullptr;
  for (QObject* o : c.parentWidget()->children()) {
    if (o == &c) break;
    auto* s = qobject_cast<QWidget*>(o);
    if (s && !s->isWindow() && !s->isHidden() && s->geometry().intersects(r)) top = s;
  }
  return top;
}

// `s` as a ground under all of `r` (in its parent's coordinates): a gradient
// control that covers `r` with opaque colours and carries nothing, so that
// what it draws there depends on nothing but itself.
std::optional<backdrop_look_t::ground_t> ground_of(QWidget& s, const QRect& r) {
  const auto* g = qobject_cast<const TAbGradient*>(&s);
  if (!g || !g->geometry().contains(r) || !g->colorFrom().isValid() || !g->colorTo().isValid() ||
      g->colorFrom().alpha() != 255 || g->colorTo().alpha() != 255 || !g->mask().isEmpty() || g->graphicsEffect() ||
      !g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
    return std::nullopt;
  return backdrop_look_t::ground_t{&s, QRect(g->pos() - r.topLeft(), g->size()), g->colorFrom().rgba(),
                                   g->colorTo().rgba(), static_cast<int>(g->gradientStyle())};
}

// A painter on `into` as one begun on `w` starts, where `w` lies at `at`,
// clipped to `into`. The backdrop's pieces are drawn through it rather than
// through QWidget::render, which first walks the whole window for pending
// moves and resizes: at every step of a drag, for every control that moved.
void begin_as(QPainter& p, QImage& into, const QWidget& w, const QRect& at) {
  p.begin(&into);
  p.setPen(QPen(w.palette().color(w.foregroundRole())));
  p.setBackground(w.palette().brush(w.backgroundRole()));
  p.setFont(w.font());
  p.setLayoutDirection(w.layoutDirection());
  p.translate(at.topLeft());
  p.setClipRect(QRect(-at.topLeft(), into.deviceIndependentSize().toSize()));
}

// The edge a frame paints, as its own paint draws it (no background, no
// children).
void draw_edge(QFrame& frame, QImage& into, const QRect& at) {
  struct edge_t : QFrame {
    using QFrame::drawFrame;
  };
  void (QFrame::*const draw)(QPainter*) = &edge_t::drawFrame;
  QPainter p;
  begin_as(p, into, frame, at);
  (frame.*draw)(&p);
}

// The gradient under the control, as it paints itself.
void draw_ground(QWidget& ground, QImage& into, const QRect& at) {
  QPainter p;
  begin_as(p, into, ground, at);
  static_cast<const TAbGradient&>(ground).paint_gradient(p);
}

// A panel's style-sheet ground and edge, as its own paint draws them: the
// background Qt paints for a styled widget, then a frame's edge.
void draw_styled(QWidget& panel, QImage& into, const QRect& at) {
  {
    QPainter p;
    begin_as(p, into, panel, at);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (panel.autoFillBackground()) p.fillRect(panel.rect(), panel.palette().brush(panel.backgroundRole()));
    QStyleOption opt;
    opt.initFrom(&panel);
    panel.style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, &panel);
  }
  if (auto* f = qobject_cast<QFrame*>(&panel)) draw_edge(*f, into, at);
}

// The style sheets that can reach `panel`: its own, its ancestors' and the
// application's.
QStringList sheets_reaching(const QWidget& panel) {
  QStringList sheets;
  for (const QWidget* a = &panel; a; a = a->parentWidget())
    if (!a->styleSheet().isEmpty()) sheets.append(a->styleSheet());
  if (const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()); app && !app->styleSheet().isEmpty())
    sheets.append(app->styleSheet());
  return sheets;
}

// Whether the styled panel paints every pixel of a control of `size` lying
// at `styled.at`'s origin opaquely: painted over black and over white, it
// shows the same. Asked at every paint of the control, so the answers for
// the latest looks are kept (a deleted panel's never match again).
bool styled_covers(const backdrop_look_t::styled_t& styled, QSize size) {
  struct answer_t {
    backdrop_look_t::styled_t styled;
    QSize size;
    bool covers;
  };
  static std::vector<answer_t> answers;
  for (const answer_t& a : answers)
    if (a.size == size && a.styled == styled) return a.covers;
  QWidget& panel = *styled.widget;
  QImage over_black((QSizeF(size) * styled.dpr).toSize(), QImage::Format_RGB32);
  over_black.setDevicePixelRatio(styled.dpr);
  QImage over_white = over_black.copy();
  over_black.fill(Qt::black);
  over_white.fill(Qt::white);
  draw_styled(panel, over_black, styled.at);
  draw_styled(panel, over_white, styled.at);
  const bool covers = over_black == over_white;
  if (answers.size() >= 32) answers.erase(answers.begin());
  answers.push_back({styled, size, covers});
  return covers;
}

// Moves the look generation on at the events that can change what lies
// under a control. One filter for the application: each control filtering
// its ancestors and siblings would cost more than the looks it spares.
class look_events_t final : public QObject {
 public:
  std::uint64_t generation = 1;
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::ParentChange:
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
      case QEvent::ZOrderChange:
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
      case QEvent::StyleChange:
      case QEvent::ThemeChange:
      case QEvent::Polish:
      case QEvent::DynamicPropertyChange:
      case QEvent::ContentsRectChange:
      case QEvent::EnabledChange:
      case QEvent::ActivationChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::LayoutDirectionChange:
      case QEvent::ScreenChangeInternal:
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        ++generation;
        break;
      default:
        break;
    }
    return false;
  }
};

// What plain_backdrop reads that comes with no event: the ancestors' fills,
// the frames' edges, the gradient's colours, the control's mask and effect.
std::uint64_t unevented_parts(const QWidget& w, const std::optional<backdrop_look_t>& look) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  const auto add = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; };
  add(std::bit_cast<std::uint64_t>(w.devicePixelRatioF()));
  add(w.mask().isEmpty());
  add(reinterpret_cast<std::uintptr_t>(w.graphicsEffect()));
  // Up to the ancestor that paints the ground, as plain_backdrop goes: one
  // lower down that comes to paint one, or that one ceasing to, changes
  // where the walk ends.
  for (const QWidget* a = w.parentWidget(); a; a = a->parentWidget()) {
    const bool fills = a->autoFillBackground();
    const bool styled = a->testAttribute(Qt::WA_StyledBackground);
    add(reinterpret_cast<std::uintptr_t>(a));
    add(reinterpret_cast<std::uintptr_t>(a->graphicsEffect()));
    add((fills ? 1 : 0) | (styled ? 2 : 0) | (static_cast<std::uint64_t>(a->backgroundRole()) << 2));
    if (fills || styled || a->isWindow()) break;
  }
  if (!look) return h;
  for (const backdrop_look_t::frame_t& f : look->frames) {
    add(static_cast<std::uint64_t>(f.frame->frameStyle()));
    add(static_cast<std::uint64_t>(f.frame->lineWidth()) << 32 | static_cast<std::uint32_t>(f.frame->midLineWidth()));
  }
  if (look->ground) {
    const auto* g = qobject_cast<const TAbGradient*>(look->ground->widget.data());
    add(reinterpret_cast<std::uintptr_t>(g));
    if (g) {
      add(g->colorFrom().rgba());
      add(g->colorTo().rgba());
      add(static_cast<std::uint64_t>(g->gradientStyle()));
    }
  }
  return h;
}

}  // namespace

std::uint64_t look_generation() {
  static QPointer<look_events_t> events;
  if (!events) {
    auto* app = QCoreApplication::instance();
    if (!app) return 0;
    // A new application: nothing seen before it holds.
    static std::uint64_t apps = 0;
    events = new look_events_t;
    events->setParent(app);
    events->generation = ++apps << 40;
    app->installEventFilter(events);
  }
  return events->generation;
}

std::optional<backdrop_look_t> plain_backdrop(const QWidget& w) {
  if (w.isWindow() || !w.mask().isEmpty() || w.graphicsEffect()) return std::nullopt;
  const QWidget* c = &w;
  QRect r = w.geometry();  // w's rectangle in c's parent's coordinates
  std::vector<backdrop_look_t::frame_t> frames;
  while (QWidget* p = c->parentWidget()) {
    if (QWidget* s = sibling_under(*c, r)) {
      std::optional<backdrop_look_t::ground_t> ground = ground_of(*s, r);
      if (!ground) return std::nullopt;
      return backdrop_look_t{QColor(ground->from), std::move(ground), std::nullopt, std::move(frames)};
    }
    if (!plain_class(*p) || p->graphicsEffect()) return std::nullopt;
    // A panel with a style sheet's background (a gradient, a rounded edge)
    // is taken as it paints itself where that covers all of `w`.
    if (p->testAttribute(Qt::WA_StyledBackground)) {
      if (p->autoFillBackground() && p->palette().brush(p->backgroundRole()).style() != Qt::SolidPattern)
        return std::nullopt;
      QStyleOption opt;
      opt.initFrom(p);
      backdrop_look_t::styled_t styled{p,
                                       QRect(-r.topLeft(), p->size()),
                                       sheets_reaching(*p),
                                       p->objectName(),
                                       p->palette().cacheKey(),
                                       static_cast<int>(opt.state),
                                       static_cast<int>(opt.direction),
                                       w.devicePixelRatioF()};
      if (!styled_covers(styled, w.size())) return std::nullopt;
      return backdrop_look_t{QColor(Qt::black), std::nullopt, std::move(styled), std::move(frames)};
    }
    // A plain frame paints its edge and nothing else.
    if (auto* f = qobject_cast<QFrame*>(p); f && f->frameShape() != QFrame::NoFrame && !f->contentsRect().contains(r))
      frames.insert(frames.begin(), {f, QRect(-r.topLeft(), f->size()), f->frameStyle(), f->lineWidth(),
                                     f->midLineWidth(), f->isEnabled(), f->isActiveWindow(), f->palette().cacheKey()});
    if (p->autoFillBackground()) {
      const QBrush& b = p->palette().brush(p->backgroundRole());
      if (b.style() != Qt::SolidPattern || !b.isOpaque()) return std::nullopt;
      return backdrop_look_t{b.color(), std::nullopt, std::nullopt, std::move(frames)};
    }
    if (p->isWindow()) return std::nullopt;
    r.translate(p->pos());
    c = p;
  }
  return std::nullopt;
}

bool backdrop_t::settled_look_holds(const QWidget& w) const {
  return settled_generation_ && *settled_generation_ == look_generation() &&
         settled_parts_ == unevented_parts(w, look_);
}

void backdrop_t::mark_settled(const QWidget& w, std::uint64_t generation) {
  settled_generation_ = generation;
  settled_parts_ = unevented_parts(w, look_);
}

void backdrop_t::refresh(QWidget& w) {
  const std::uint64_t generation = look_generation();
  look_ = plain_backdrop(w);
  mark_settled(w, generation);
  framed_ = QImage();
  if (w.testAttribute(Qt::WA_OpaquePaintEvent) != look_.has_value())
    w.setAttribute(Qt::WA_OpaquePaintEvent, look_.has_value());
}

void backdrop_t::paint(QWidget& w, const QRegion& region, bool fill) {
  // What lies under the control may have changed since the last look (a
  // gradient under it resized, a frame's edge drawn another way, a panel
  // around it placed after it): a new look is taken at once, but by an
  // opaque control whose backdrop is no longer plain, which paints its last
  // look once more, as its ancestors have not painted under it. A change of
  // opacity waits for the paint to end, as the parent's list of opaque
  // children is in use.
  // The look is worked out again only when something it is taken from may
  // have changed since it was last found settled.
  const bool opaque = w.testAttribute(Qt::WA_OpaquePaintEvent);
  if (settled_look_holds(w) && look_.has_value() == opaque) {
    if (fill && look_) {
      QPainter p(&w);
      draw(w, p, region);
    }
    return;
  }
  const std::uint64_t generation = look_generation();
  std::optional<backdrop_look_t> now = plain_backdrop(w);
  if (now == look_ && now.has_value() == opaque) mark_settled(w, generation);
  if (now != look_) {
    const bool plain = now.has_value();
    if (plain || !opaque) {
      look_ = std::move(now);
      framed_ = QImage();
    }
    // Come to lie on a plain backdrop, the control paints it over what its
    // ancestors painted, as it will once opaque: this paint is already the
    // one it settles to.
    if (plain != opaque && !recheck_queued_) {
      recheck_queued_ = true;
      QTimer::singleShot(0, &w, [this, &w] {
        recheck_queued_ = false;
        refresh(w);
        w.update();
      });
    }
  }
  if (!fill || !look_) return;
  QPainter p(&w);
  draw(w, p, region);
}

const QImage* backdrop_t::picture(QWidget& w, std::uint64_t& made) {
  if (!look_ || (look_->frames.empty() && !look_->ground && !look_->styled)) return nullptr;
  // The gradient or the styled panel and the frames' edges as they paint
  // themselves (their own paint only: no children), over the colour as they
  // lie; drawn once into a picture of the control.
  const qreal dpr = w.devicePixelRatioF();
  if (framed_.isNull() || framed_.devicePixelRatio() != dpr || framed_.size() != (QSizeF(w.size()) * dpr).toSize()) {
    framed_ = QImage((QSizeF(w.size()) * dpr).toSize(), QImage::Format_RGB32);
    framed_.setDevicePixelRatio(dpr);
    framed_.fill(look_->colour);
    if (look_->ground && look_->ground->widget) draw_ground(*look_->ground->widget, framed_, look_->ground->at);
    if (look_->styled && look_->styled->widget) draw_styled(*look_->styled->widget, framed_, look_->styled->at);
    for (const backdrop_look_t::frame_t& f : look_->frames) draw_edge(*f.frame, framed_, f.at);
    ++framed_made_;
  }
  made = framed_made_;
  return &framed_;
}

void backdrop_t::draw(QWidget& w, QPainter& p, const QRegion& region) {
  if (!look_) return;
  std::uint64_t made = 0;
  const QImage* framed = picture(w, made);
  if (!framed) {
    for (const QRect& r : region) p.fillRect(r, look_->colour);
    return;
  }
  const qreal dpr = framed->devicePixelRatio();
  for (const QRect& r : region) p.drawImage(r, *framed, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

void backdrop_t::before_event(QWidget& w, QEvent* e, bool fill) {
  if (e->type() == QEvent::Paint) paint(w, static_cast<QPaintEvent*>(e)->region(), fill);
}

void backdrop_t::after_event(QWidget& w, const QEvent* e) {
  switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
      refresh(w);
      break;
    default:
      break;
  }
}

namespace {

class backdrop_filter_t final : public QObject {
 public:
  explicit backdrop_filter_t(QWidget& w) : QObject(&w), w_(w) {
    w.installEventFilter(this);
    backdrop_.refresh(w);
  }
  std::optional<QColor> colour() const { return backdrop_.colour(w_); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != &w_) return false;
    // Seen before the control: what changes what lies under it (a move, a
    // resize, showing, a new palette) has already taken effect.
    backdrop_.before_event(w_, e);
    backdrop_.after_event(w_, e);
    return false;
  }

 private:
  QWidget& w_;
  backdrop_t backdrop_;
};

}  // namespace

void keep_backdrop(QWidget& w) {
  for (QObject* child : w.children())
    if (dynamic_cast<backdrop_filter_t*>(child)) return;
  new backdrop_filter_t(w);
}

std::optional<QColor> kept_backdrop_colour(const QWidget& w) {
  if (!w.testAttribute(Qt::WA_OpaquePaintEvent)) return std::nullopt;
  for (QObject* child : w.children())
    if (auto* f = dynamic_cast<backdrop_filter_t*>(child)) return f->colour();
  return std::nullopt;
}

}  // namespace widgets
