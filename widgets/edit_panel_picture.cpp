#include "widgets/edit_panel_picture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <optional>

#include "widgets/backdrop.h"

namespace widgets {

namespace {

// The application's style for one edit, but for its panel, which is drawn
// once into a picture and then copied. A style sheet over the edit (an
// ancestor's) still goes first: it hands the panel on to this style.
class panel_picture_style_t final : public QProxyStyle {
 public:
  panel_picture_style_t(QStyle* base, const QLineEdit& edit) : QProxyStyle(base), edit_(&edit) {}

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
    if (pe != PE_PanelLineEdit || w != edit_ || !draw_from_picture(opt, p, *w))
      QProxyStyle::drawPrimitive(pe, opt, p, w);
  }

 private:
  // All the panel is drawn from.
  struct look_t {
    QRect rect;
    int state;
    int direction;
    qint64 palette;
    int line_width;
    int mid_line_width;
    int features;
    int shape;
    qreal dpr;
    QRgb ground;
    bool operator==(const look_t&) const = default;
  };

  bool draw_from_picture(const QStyleOption* opt, QPainter* p, const QWidget& w) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(opt);
    const std::optional<QColor> ground = kept_backdrop_colour(w);
    // Only where a copy lands as the style's own strokes would: on the
    // edit's plain backdrop, at whole pixels, fully opaque.
    if (!frame || !ground || !p->device() || p->worldTransform().type() != QTransform::TxNone ||
        p->opacity() != 1.0 || p->compositionMode() != QPainter::CompositionMode_SourceOver)
      return false;
    const qreal dpr = p->device()->devicePixelRatio();
    const look_t now{opt->rect,
                     static_cast<int>(opt->state),
                     static_cast<int>(opt->direction),
                     opt->palette.cacheKey(),
                     frame->lineWidth,
                     frame->midLineWidth,
                     static_cast<int>(frame->features),
                     static_cast<int>(frame->frameShape),
                     dpr,
                     ground->rgba()};
    if (!look_ || !(*look_ == now)) {
      // As the edit's own painter starts: its pen, background, font and
      // direction.
      picture_ = QImage((QSizeF(opt->rect.size()) * dpr).toSize(), QImage::Format_RGB32);
      picture_.setDevicePixelRatio(dpr);
      picture_.fill(*ground);
      QPainter q(&picture_);
      q.setPen(QPen(w.palette().brush(w.foregroundRole()), 1));
      q.setBackground(w.palette().brush(w.backgroundRole()));
      q.setFont(w.font());
      q.setLayoutDirection(w.layoutDirection());
      q.translate(-opt->rect.topLeft());
      QProxyStyle::drawPrimitive(PE_PanelLineEdit, opt, &q, &w);
      q.end();
      look_ = now;
    }
    p->drawImage(opt->rect.topLeft(), picture_);
    return true;
  }

  const QLineEdit* edit_;
  mutable std::optional<look_t> look_;
  mutable QImage picture_;
};

}  // namespace

void keep_panel_picture(QLineEdit& e) {
  keep_backdrop(e);
  const QString name = QApplication::style()->name();
  QStyle* base = name.isEmpty() ? nullptr : QStyleFactory::create(name);
  if (!base) return;
  auto* style = new panel_picture_style_t(base, e);
  style->setParent(&e);
  e.setStyle(style);
}

}  // namespace widgets
