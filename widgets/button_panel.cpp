#include "widgets/button_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

#include "widgets/ab_common.h"

namespace widgets {

namespace {

int panels_drawn = 0;

// Set on a button that has the style below (a style sheet over it wraps the
// style, so the button's style() is not ours to compare).
constexpr const char* banded_mark = "talvor_banded_panel";

// Fusion's colours for a panel, as it derives them from the palette.
QColor outline_colour(const QPalette& pal) {
  if (pal.window().style() == Qt::TexturePattern) return QColor(0, 0, 0, 160);
  return pal.window().color().darker(140);
}

QColor highlighted_outline_colour(const QPalette& pal) {
  QColor c = pal.color(QPalette::Highlight).darker(125);
  if (c.value() > 160) c.setHsl(c.hue(), c.saturation(), 160);
  return c;
}

// The button colour, lifted the more the darker it is and a quarter less
// saturated.
QColor face_colour(const QPalette& pal) {
  QColor c = pal.button().color();
  const int grey = qGray(c.rgb());
  c = c.lighter(100 + std::max(1, (180 - grey) / 6));
  c.setHsv(c.hue(), static_cast<int>(c.saturation() * 0.75), c.value());
  return c;
}

// `a` weighted `percent`, `b` the rest, channel by channel.
QColor blend(const QColor& a, const QColor& b, int percent) {
  QColor c = a;
  c.setRed(a.red() * percent / 100 + b.red() * (100 - percent) / 100);
  c.setGreen(a.green() * percent / 100 + b.green() * (100 - percent) / 100);
  c.setBlue(a.blue() * percent / 100 + b.blue() * (100 - percent) / 100);
  return c;
}

// The panel of `o` at its size, on a transparent picture, in bands.
QImage draw_panel(const QStyleOption& o, bool is_default) {
  const QRect rect(QPoint(0, 0), o.rect.size());
  const bool enabled = o.state & QStyle::State_Enabled;
  const bool down = o.state & (QStyle::State_Sunken | QStyle::State_On);
  const bool focus_shown = (o.state & QStyle::State_HasFocus) && (o.state & QStyle::State_KeyboardFocusChange);
  const QColor highlighted = highlighted_outline_colour(o.palette);
  QColor face = face_colour(o.palette);
  QColor edge = outline_colour(o.palette);
  if (focus_shown || is_default) edge = highlighted;
  if (is_default) face = blend(face, highlighted.lighter(130), 90);
  if (!enabled) edge = edge.lighter(115);
  const QColor top_bottom = enabled && (o.state & QStyle::State_MouseOver) ? face : face.darker(104);
  QLinearGradient gradient(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
  gradient.setColorAt(0, top_bottom.lighter(124));
  gradient.setColorAt(1, top_bottom.lighter(102));
  const QBrush fill = down ? QBrush(face.darker(110)) : QBrush(gradient);

  QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(0.5, -0.5);
  const QRect r = rect.adjusted(0, 1, -1, 0);
  // A row of the fill makes three spans (the two half-covered edge pixels
  // and the run between), a few more at the corners, an outline's two: a
  // band stays well under the hundred spans that go to the threads.
  constexpr int band_rows = 24;
  for (int y = 0; y < rect.height(); y += band_rows) {
    p.setClipRect(QRectF(-0.5, y + 0.5, rect.width(), std::min(band_rows, rect.height() - y)));
    p.setPen(Qt::transparent);
    p.setBrush(fill);
    p.drawRoundedRect(r, 2.0, 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge));
    p.drawRoundedRect(r, 2.0, 2.0);
    p.setPen(QColor(255, 255, 255, 30));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2.0, 2.0);
  }
  ++panels_drawn;
  return image;
}

class banded_panel_style_t final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* o, QPainter* p, const QWidget* w) const override {
    if (pe != PE_PanelButtonCommand || !o || !p || !draw_banded(*o, *p)) QProxyStyle::drawPrimitive(pe, o, p, w);
  }

 private:
  static bool draw_banded(const QStyleOption& o, QPainter& p) {
    bool is_default = false;
    if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(&o)) {
      const bool down = o.state & (State_Sunken | State_On);
      // A flat button draws no panel until pressed: left to the style.
      if ((b->features & QStyleOptionButton::Flat) && !down) return false;
      is_default = (b->features & QStyleOptionButton::DefaultButton) && (o.state & State_Enabled);
    }
    // Only at whole device pixels; an empty button has no panel.
    const QPaintDevice* dev = p.device();
    const QTransform t = p.deviceTransform() * p.worldTransform();
    if (!dev || dev->devicePixelRatio() != 1 || p.deviceTransform().type() > QTransform::TxTranslate ||
        p.worldTransform().type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()) || o.rect.isEmpty())
      return false;
    const QString key = QStringLiteral("talvor-button-panel-%1-%2-%3-%4-%5x%6")
                            .arg(uint(o.state), 0, 16)
                            .arg(int(o.direction))
                            .arg(o.palette.cacheKey())
                            .arg(int(is_default))
                            .arg(o.rect.width())
                            .arg(o.rect.height());
    QPixmap kept;
    QImage image;
    if (QPixmapCache::find(key, &kept)) {
      image = kept.toImage();
    } else {
      image = draw_panel(o, is_default);
      QPixmapCache::insert(key, QPixmap::fromImage(image));
    }
    ab_blit(p, QRectF(o.rect), image);
    return true;
  }
};

// One for all buttons, made from the application's style when the first
// button asks; none where that style is not Fusion.
QStyle* banded_panel_style() {
  static QPointer<QStyle> style;
  if (!style) {
    const QString name = QApplication::style()->name();
    if (name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return nullptr;
    QStyle* base = QStyleFactory::create(name);
    if (!base) return nullptr;
    style = new banded_panel_style_t(base);
    style->setParent(qApp);
  }
  return style;
}

}  // namespace

void band_button_panel(QWidget& button) {
  QStyle* s = banded_panel_style();
  if (!s || button.property(banded_mark).toBool()) return;
  button.setStyle(s);
  button.setProperty(banded_mark, true);
}

void band_button_panels(QWidget& root) {
  for (QPushButton* b : root.findChildren<QPushButton*>()) band_button_panel(*b);
}

int button_panels_drawn() { return panels_drawn; }

}  // namespace widgets
