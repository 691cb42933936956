#include "widgets/reading_edit.h"

#include <QAccessible>
#include <QBackingStore>
#include <QGlyphRun>
#include <QMetaMethod>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "widgets/backdrop.h"
#include "widgets/changed_area.h"
#include "widgets/store_copy.h"

namespace {

// The room QLineEdit leaves between its contents and the text, on each side.
constexpr int k_text_margin = 2;
// Bytes of pictures an edit keeps: some 170 texts of a trim's edit.
constexpr qsizetype k_picture_bytes = qsizetype(1) << 20;
// Texts remembered as checked: all a byte's reading shows, and then some.
constexpr qsizetype k_checked_texts = 1024;

}  // namespace

// The font is taken when the edit is first shown: before, the edit passes
// through the fonts its parents and the layout give it, and each font change
// lays its line out at once, loading that font for nothing.
TReadingEdit::TReadingEdit(QWidget* parent) : TEdit(parent), pictures_(k_picture_bytes) {}

void TReadingEdit::set_strategy(bool unshaped) {
  QFont f = font();
  const int strategy = f.styleStrategy();
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(unshaped ? strategy | QFont::PreferNoShaping
                                                                : strategy & ~QFont::PreferNoShaping));
  setting_font_ = true;
  setFont(f);
  setting_font_ = false;
}

void TReadingEdit::take_unshaped_font() {
  if (!shown_ || shaping_needed_ || lays_out_unshaped()) return;
  set_strategy(true);
}

void TReadingEdit::showEvent(QShowEvent* e) {
  TEdit::showEvent(e);
  if (shown_) return;
  shown_ = true;
  take_unshaped_font();
}

void TReadingEdit::changeEvent(QEvent* e) {
  TEdit::changeEvent(e);
  // Texts are laid out in the edit's direction.
  if (e->type() == QEvent::LayoutDirectionChange) checked_texts_.clear();
  if (e->type() != QEvent::FontChange || setting_font_) return;
  // Another font: its texts are checked anew.
  shaping_needed_ = false;
  checked_texts_.clear();
  take_unshaped_font();
}

bool TReadingEdit::same_unshaped(const QFont& font, const QString& text, Qt::LayoutDirection direction) {
  QFont shaped = font;
  shaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() & ~QFont::PreferNoShaping));
  QFont unshaped = font;
  unshaped.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
  // Laid out as the edit lays out its line.
  const auto runs = [&](const QFont& f) {
    QTextLayout layout(text, f);
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
  };
  const QList<QGlyphRun> a = runs(shaped);
  const QList<QGlyphRun> b = runs(unshaped);
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const QRawFont fa = a[i].rawFont();
    const QRawFont fb = b[i].rawFont();
    if (a[i].glyphIndexes() != b[i].glyphIndexes() || a[i].positions() != b[i].positions() ||
        a[i].flags() != b[i].flags() || fa.familyName() != fb.familyName() || fa.styleName() != fb.styleName() ||
        fa.pixelSize() != fb.pixelSize())
      return false;
  }
  return true;
}

void TReadingEdit::paint_as_qt(QPaintEvent* e) {
  give_text();
  // Qt's own paint draws the laid-out line: a text it has not drawn yet in
  // this font is first checked to come out unshaped as it would shaped.
  if (lays_out_unshaped()) {
    const QString shown = displayText();
    if (!checked_texts_.contains(shown)) {
      if (same_unshaped(font(), shown, layoutDirection())) {
        if (checked_texts_.size() >= k_checked_texts) checked_texts_.clear();
        checked_texts_.insert(shown);
      } else {
        shaping_needed_ = true;
        checked_texts_.clear();
        set_strategy(false);
      }
    }
  }
  QLineEdit::paintEvent(e);
}

std::optional<TReadingEdit::look_t> TReadingEdit::idle_look() const {
  // The line edit's own cursor and text: a held text leaves them idle.
  if (hasFocus() || hasSelectedText() || QLineEdit::cursorPosition() != QLineEdit::text().size() ||
      echoMode() != QLineEdit::Normal ||
      !inputMask().isEmpty() || text().isEmpty() || graphicsEffect())
    return std::nullopt;
  // Opaque on one plain colour: nothing of the panels under it shows through
  // its rounded corners but that colour. Else the panels show there, and
  // only the inside of the frame is its own.
  const std::optional<QColor> ground = widgets::kept_backdrop_colour(*this);
  const look_t look{size(),
                    devicePixelRatioF(),
                    palette().cacheKey(),
                    font(),
                    style(),
                    framed().state,
                    static_cast<int>(alignment()),
                    static_cast<int>(layoutDirection()),
                    textMargins(),
                    hasFrame(),
                    ground ? ground->rgba() : QRgb(0),
                    ground.has_value()};
  if (!ground && !panel_covers_inside(look)) return std::nullopt;
  return look;
}

const TReadingEdit::framed_t& TReadingEdit::framed() const {
  if (!framed_ || framed_->events != events_ || framed_->margins != textMargins() || framed_->frame != hasFrame()) {
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    framed_ = framed_t{events_,
                       textMargins(),
                       hasFrame(),
                       static_cast<int>(opt.state),
                       style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins()) &
                           rect()};
  }
  return *framed_;
}

QRect TReadingEdit::inside() const { return framed().inside; }

bool TReadingEdit::panel_covers_inside(const look_t& look) const {
  if (covers_ && covers_->first == look) return covers_->second;
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  const qreal dpr = devicePixelRatioF();
  QImage over_black((QSizeF(size()) * dpr).toSize(), QImage::Format_RGB32);
  over_black.setDevicePixelRatio(dpr);
  QImage over_white = over_black.copy();
  over_black.fill(Qt::black);
  over_white.fill(Qt::white);
  for (QImage* i : {&over_black, &over_white}) {
    QPainter p(i);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.setLayoutDirection(layoutDirection());
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
  }
  const QRect in = inside();
  const QRect at = QRectF(QPointF(in.topLeft()) * dpr, QSizeF(in.size()) * dpr).toAlignedRect();
  const bool covers = !in.isEmpty() && over_black.copy(at) == over_white.copy(at);
  covers_.emplace(look, covers);
  return covers;
}

bool TReadingEdit::fits(const QString& text) const {
  if (layoutDirection() != Qt::LeftToRight || text.isRightToLeft()) return false;
  // As QLineEdit lays the line out: the contents less the text margins, its
  // own margin each side, the text's advance (at least its natural width)
  // with the font's overhangs.
  QStyleOptionFrame opt;
  initStyleOption(&opt);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
  const QFontMetrics fm(font());
  const int left = std::max(0, -fm.minLeftBearing());
  const int right = std::max(0, -fm.minRightBearing());
  const int used = left + static_cast<int>(std::lround(QFontMetricsF(font()).horizontalAdvance(text))) + 1 + right;
  // The room to spare covers any rounding, and keeps where the edit scrolls
  // a text too long for it after this one free of where it placed this one:
  // Qt's own paint leaves that for the next, and a text shown from its
  // picture did not run it. Placed on the left, every text is placed alike.
  int spare = 2;
  const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
  if (across & Qt::AlignRight) spare = std::max(spare, 2 + right - left);
  if (across & Qt::AlignHCenter) spare = std::max(spare, 2 * right + 4 - left);
  return used + spare <= contents.width() - 2 * k_text_margin;
}

QImage TReadingEdit::painted_pixels() {
  QPainter p(this);
  auto* store = dynamic_cast<QImage*>(p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr);
  if (!store || p.deviceTransform().type() > QTransform::TxScale) return {};
  const QRect at = p.deviceTransform().mapRect(QRectF(rect())).toAlignedRect();
  const qreal dpr = devicePixelRatioF();
  if (at.size() != (QSizeF(size()) * dpr).toSize() || !store->rect().contains(at)) return {};
  QImage picture = store->copy(at);
  picture.setDevicePixelRatio(dpr);
  return picture;
}

bool TReadingEdit::paints_to_window() {
  QPoint offset;
  const QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
  QBackingStore* store = window()->backingStore();
  return store && device && device == store->paintDevice();
}

bool TReadingEdit::usable(const QImage* picture) const {
  return picture && !picture->isNull() && picture->size() == size() && picture->devicePixelRatio() == 1 &&
         picture->depth() == 32;
}

bool TReadingEdit::may_hold() {
  // Whatever reads the line edit without this class's help: a listener to
  // its changes (TCustomEdit's own passes them to onChange), an assistive
  // tool.
  if (listeners_ < 0)
    listeners_ = receivers(SIGNAL(textChanged(QString))) - 1 + receivers(SIGNAL(cursorPositionChanged(int, int)));
  return isReadOnly() && !onChange && listeners_ == 0 && !QAccessible::isActive() && !isModified() &&
         !isUndoAvailable() && !isRedoAvailable();
}

bool TReadingEdit::tells_changes(const QMetaMethod& signal) {
  return signal == QMetaMethod::fromSignal(&QLineEdit::textChanged) ||
         signal == QMetaMethod::fromSignal(&QLineEdit::cursorPositionChanged);
}

// TCustomEdit's own connection is made before these are called.
void TReadingEdit::connectNotify(const QMetaMethod& signal) {
  TEdit::connectNotify(signal);
  if (tells_changes(signal)) {
    give_text();
    listeners_ = -1;
  }
}

void TReadingEdit::disconnectNotify(const QMetaMethod& signal) {
  TEdit::disconnectNotify(signal);
  // An invalid signal: all of them went at once.
  if (!signal.isValid() || tells_changes(signal)) listeners_ = -1;
}

QRegion TReadingEdit::changed_between(const QString& from, const QImage& was, const QString& to, const QImage& is) {
  for (const changed_pair_t& p : changed_pairs_)
    if (p.from == from && p.to == to) return p.changed;
  QRegion changed;
  const QRect area = kept_area(*look_);
  const auto rows = [&](const QImage& i) {
    return widgets::pixel_rows_t{i.constBits() + area.top() * i.bytesPerLine() + area.left() * 4, area.width(),
                                 area.height(), i.bytesPerLine()};
  };
  for (const widgets::pixel_rect_t& r : widgets::changed_rects(rows(was), rows(is)))
    changed += QRect(r.left, r.top, r.width, r.height).translated(area.topLeft());
  changed_pairs_[next_pair_] = {from, to, changed};
  next_pair_ = (next_pair_ + 1) % changed_pairs_.size();
  return changed;
}

void TReadingEdit::give_text() {
  if (!held_) return;
  const QString t = std::move(*held_);
  held_.reset();
  // The window shows it already, and nobody listened for it.
  const bool disabled = testAttribute(Qt::WA_UpdatesDisabled);
  setAttribute(Qt::WA_UpdatesDisabled, true);
  const QSignalBlocker quiet(this);
  QLineEdit::setText(t);
  setAttribute(Qt::WA_UpdatesDisabled, disabled);
}

bool TReadingEdit::event(QEvent* e) {
  // Those of every reading leave the look as it was; any other may change
  // it (the size, the fonts, the state the style paints).
  switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Timer:
    case QEvent::MetaCall:
      break;
    default:
      ++events_;
  }
  // The events that leave the line alone; any other may work it.
  switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::ZOrderChange:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
      break;
    default:
      give_text();
  }
  return TEdit::event(e);
}

void TReadingEdit::setLiveText(const QString& t) {
  if (held_ && *held_ == t) return;
  const QString was = text();
  const QImage* before = t != was && shown_text_ == was && isVisible() && look_ && look_ == idle_look()
                             ? pictures_.object(was)
                             : nullptr;
  if (!usable(before)) {
    if (held_) {
      // The line edit's text is an older one: set anew, whatever it is.
      held_.reset();
      QLineEdit::setText(t);
      update();
      return;
    }
    TCustomEdit::setLiveText(t);
    return;
  }
  const QImage& was_picture = *before;
  const QImage* after = pictures_.object(t);
  const bool kept = usable(after) && after->format() == was_picture.format();
  if (kept && may_hold()) {
    held_ = t;
    if (QLineEdit::text() == t) held_.reset();
  } else {
    held_.reset();
    const bool disabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLineEdit::setText(t);
    setAttribute(Qt::WA_UpdatesDisabled, disabled);
    if (!kept) {
      update();
      return;
    }
  }
  // The pixels of the two pictures are those the paints leave: only where
  // they differ is asked for, not the whole edit the line edit asks for.
  const QRegion changed = changed_between(was, was_picture, t, *after);
  shown_text_ = t;
  if (!changed.isEmpty()) update(changed);
}

void TReadingEdit::paintEvent(QPaintEvent* e) {
  const bool to_window = paints_to_window();
  const bool whole = e->region().contains(rect());
  const std::optional<look_t> look = idle_look();
  if (to_window && (whole || !look)) {
    if (look) shown_text_ = text();
    else shown_text_.reset();
  }
  if (!look) {
    paint_as_qt(e);
    return;
  }
  if (look_ != look) {
    pictures_.clear();
    changed_pairs_ = {};
    look_ = look;
  }
  const QString shown = text();
  // Off the plain ground, only the inside of a picture holds for now.
  const QImage* kept = look->opaque || inside().contains(e->region().boundingRect()) ? pictures_.object(shown)
                                                                                      : nullptr;
  if (kept) {
    QPoint offset;
    QPaintDevice* const device = kept->isNull() || sharedPainter() ? nullptr : redirected(&offset);
    if (kept->size() == size() && widgets::copy_to_store(device, offset, e->region(), *kept)) {
      ++kept_paints_;
      ++copied_paints_;
      return;
    }
    if (!kept->isNull()) {
      QPainter p(this);
      const auto* store = dynamic_cast<const QImage*>(p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr);
      if (store && store->format() == kept->format()) {
        // The pixels as they were, copied: no blend to round them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), *kept);
        ++kept_paints_;
        return;
      }
    }
    paint_as_qt(e);
    return;
  }
  paint_as_qt(e);
  // Only a paint of the whole edit leaves all its pixels for this text, and
  // only one in the window's format (not a grab's).
  if (!whole || !to_window) return;
  auto* picture = new QImage(fits(shown) ? painted_pixels() : QImage());
  pictures_.insert(shown, picture, std::max<qsizetype>(1, picture->sizeInBytes()));
}
