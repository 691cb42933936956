// The stock-widget twin of a program window: the same number of painted
// controls at the same places, each one of Qt's own widgets closest to ours
// (a caption a QLabel, a bar a QProgressBar, a meter a QDial, a grid a
// QTableWidget ...), with the same texts and fonts. What the twin costs to
// resize is what Qt costs to lay out and draw that many controls; what the
// program costs above it is its own.
//
// A twin is built from its description (bench/twin_census.h takes one from a
// live window), which goes to and from a text file one control a line, so
// that it can be written beside a picture of the twin and read back.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

enum class twin_kind_t {
  panel,     // a container that fills its background: QWidget
  frame,     // a framed box: QFrame
  label,     // QLabel
  picture,   // QLabel showing a pixmap scaled to its size
  edit,      // QLineEdit
  check,     // QCheckBox
  lamp,      // QRadioButton: a round lamp with its caption
  button,    // QPushButton
  tool,      // QToolButton
  combo,     // QComboBox
  spin,      // QDoubleSpinBox
  bar,       // QProgressBar with its text shown
  dial,      // QDial
  slider,    // QSlider
  group,     // QGroupBox
  tabs,      // QTabWidget, one empty page a tab
  grid,      // QTableWidget
  plot,      // a QWidget drawing polylines with QPainter
  gradient,  // a QWidget filling a linear gradient
  menu_bar,  // QMenuBar
};
constexpr std::array<const char*, 20> twin_kind_names = {
    "panel", "frame", "label", "picture", "edit", "check", "lamp", "button", "tool",     "combo",
    "spin",  "bar",   "dial",  "slider",  "group", "tabs", "grid", "plot",  "gradient", "menu_bar"};

struct twin_control_t {
  twin_kind_t kind = twin_kind_t::panel;
  QRect geometry;  // in the window's coordinates
  int alignment = 0;
  bool wrap = false;
  int value = 0;      // 0 .. 100 for bars, dials, sliders; 1 = checked; the tab shown
  int rows = 0;       // a grid's rows; a plot's traces
  int cols = 0;       // a grid's columns; a plot's points a trace
  QString font;       // QFont::toString()
  QStringList texts;  // its text; a grid's cells row by row; tab or menu titles
};

struct twin_desc_t {
  QSize size;
  std::vector<twin_control_t> controls;

  // First line "size W H", then a line a control: its kind, numbers, font
  // and texts, the strings tab-separated with \t, \n and \\ escaped.
  QString to_text() const {
    QString out;
    QTextStream s(&out);
    s << "size " << size.width() << ' ' << size.height() << '\n';
    for (const twin_control_t& c : controls) {
      const QRect& g = c.geometry;
      s << twin_kind_names[static_cast<std::size_t>(c.kind)] << ' ' << g.x() << ' ' << g.y() << ' ' << g.width()
        << ' ' << g.height() << ' ' << c.alignment << ' ' << int(c.wrap) << ' ' << c.value
        << ' ' << c.rows << ' ' << c.cols << '\t' << escaped(c.font);
      for (const QString& t : c.texts) s << '\t' << escaped(t);
      s << '\n';
    }
    return out;
  }
  static twin_desc_t from_text(const QString& text) {
    twin_desc_t d;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
      QStringList fields = line.split('\t');
      const QStringList n = fields.takeFirst().split(' ');
      if (n[0] == "size" && n.size() == 3) {
        d.size = QSize(n[1].toInt(), n[2].toInt());
        continue;
      }
      if (n.size() != 10 || fields.isEmpty()) continue;
      twin_control_t c;
      for (std::size_t k = 0; k < twin_kind_names.size(); ++k)
        if (n[0] == twin_kind_names[k]) c.kind = static_cast<twin_kind_t>(k);
      c.geometry = QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt());
      c.alignment = n[5].toInt();
      c.wrap = n[6].toInt() != 0;
      c.value = n[7].toInt();
      c.rows = n[8].toInt();
      c.cols = n[9].toInt();
      c.font = unescaped(fields.takeFirst());
      for (const QString& t : fields) c.texts << unescaped(t);
      d.controls.push_back(std::move(c));
    }
    return d;
  }
  bool write(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(to_text().toUtf8()) >= 0;
  }
  static twin_desc_t read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? from_text(QString::fromUtf8(f.readAll())) : twin_desc_t{};
  }

 private:
  static QString escaped(QString s) {
    return s.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
  }
  static QString unescaped(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (s[i] != '\\' || i + 1 == s.size()) {
        out += s[i];
        continue;
      }
      const QChar next = s[++i];
      out += next == 't' ? QChar('\t') : next == 'n' ? QChar('\n') : next;
    }
    return out;
  }
};

// The twin itself: every control a child of the window, in the order of the
// description (a container before what lies on it), laid out by scaling each
// recorded geometry to the window's size, the cheapest layout there is.
class twin_window_t : public QWidget {
 public:
  explicit twin_window_t(twin_desc_t desc) : desc_(std::move(desc)) {
    for (const twin_control_t& c : desc_.controls) {
      QWidget* w = make(c);
      QFont font;
      if (!c.font.isEmpty() && font.fromString(c.font)) w->setFont(font);
      w->setGeometry(c.geometry);
      controls_.emplace_back(w, &c);
    }
    resize(desc_.size);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (desc_.size.isEmpty()) return;
    const double sx = double(width()) / desc_.size.width(), sy = double(height()) / desc_.size.height();
    for (auto& [w, c] : controls_) {
      const QRect& g = c->geometry;
      w->setGeometry(QRect(QPoint(qRound(g.left() * sx), qRound(g.top() * sy)),
                           QPoint(qRound((g.right() + 1) * sx) - 1, qRound((g.bottom() + 1) * sy) - 1)));
    }
  }

 private:
  // Polylines of `traces` x `points` points drawn anew at each paint, over
  // a filled box: a scope's or a graph's paint without its computing. Each
  // trace wanders as a reading does.
  struct plot_t : QWidget {
    plot_t(int traces, int points) : points(std::max(points, 2)), lines(static_cast<std::size_t>(traces)) {
      setAttribute(Qt::WA_OpaquePaintEvent);
      for (QPolygonF& line : lines) {
        line << QPointF(0, 0.5);
        for (int i = 1; i < this->points; ++i) line << QPointF(0, next(line.back().y()));
      }
      place();
    }
    int points;
    std::vector<QPolygonF> lines;
    static double next(double y) {
      return std::clamp(y + 0.04 * (QRandomGenerator::global()->generateDouble() - 0.5), 0.0, 1.0);
    }
    void place() {
      for (QPolygonF& line : lines)
        for (int i = 0; i < points; ++i) line[i].setX(double(i) / (points - 1));
    }
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      p.fillRect(rect(), Qt::black);
      p.scale(width() - 1, height() - 1);
      const QColor colours[] = {Qt::yellow, Qt::green, Qt::cyan, Qt::magenta};
      for (std::size_t k = 0; k < lines.size(); ++k) {
        p.setPen(QPen(colours[k % 4], 0));
        p.drawPolyline(lines[k]);
      }
    }
  };
  struct gradient_t : QWidget {
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      QLinearGradient g(0, 0, width(), 0);
      g.setColorAt(0, QColor(250, 250, 255));
      g.setColorAt(1, QColor(200, 205, 220));
      p.fillRect(rect(), g);
    }
  };

  QWidget* make(const twin_control_t& c) {
    const QString text = c.texts.value(0);
    const auto align = [&c](auto* w) {
      if (c.alignment) w->setAlignment(Qt::Alignment(c.alignment));
      return w;
    };
    switch (c.kind) {
      case twin_kind_t::panel: {
        auto* w = new QWidget(this);
        w->setAutoFillBackground(true);
        return w;
      }
      case twin_kind_t::frame: {
        auto* w = new QFrame(this);
        w->setFrameShape(QFrame::Box);
        return w;
      }
      case twin_kind_t::label: {
        auto* w = align(new QLabel(text, this));
        w->setWordWrap(c.wrap);
        return w;
      }
      case twin_kind_t::picture: {
        QPixmap picture(c.geometry.size().expandedTo(QSize(1, 1)));
        QPainter p(&picture);
        QLinearGradient g(0, 0, picture.width(), picture.height());
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(1, Qt::lightGray);
        p.fillRect(picture.rect(), g);
        p.end();
        auto* w = new QLabel(this);
        w->setPixmap(picture);
        w->setScaledContents(true);
        return w;
      }
      case twin_kind_t::edit: return align(new QLineEdit(text, this));
      case twin_kind_t::check: {
        auto* w = new QCheckBox(text, this);
        w->setChecked(c.value != 0);
        return w;
      }
      case twin_kind_t::lamp: {
        auto* w = new QRadioButton(text, this);
        w->setAutoExclusive(false);
        w->setChecked(c.value != 0);
        return w;
      }
      case twin_kind_t::button: {
        auto* w = new QPushButton(text, this);
        w->setCheckable(true);
        w->setChecked(c.value != 0);
        return w;
      }
      case twin_kind_t::tool: {
        auto* w = new QToolButton(this);
        w->setText(text);
        return w;
      }
      case twin_kind_t::combo: {
        auto* w = new QComboBox(this);
        w->addItem(text);
        return w;
      }
      case twin_kind_t::spin: {
        auto* w = new QDoubleSpinBox(this);
        w->setRange(-1e9, 1e9);
        const qsizetype dot = text.indexOf(QRegularExpression("[.,]"));
        w->setDecimals(dot < 0 ? 0 : int(text.size() - dot - 1));
        w->setValue(QString(text).replace(',', '.').toDouble());
        return w;
      }
      case twin_kind_t::bar: {
        auto* w = new QProgressBar(this);
        if (c.geometry.height() > c.geometry.width()) w->setOrientation(Qt::Vertical);
        w->setValue(c.value);
        w->setFormat(text);
        w->setTextVisible(true);
        return w;
      }
      case twin_kind_t::dial: {
        auto* w = new QDial(this);
        w->setNotchesVisible(true);
        w->setValue(c.value);
        return w;
      }
      case twin_kind_t::slider: {
        auto* w = new QSlider(c.geometry.height() > c.geometry.width() ? Qt::Vertical : Qt::Horizontal, this);
        w->setRange(0, 100);
        w->setValue(c.value);
        return w;
      }
      case twin_kind_t::group: return new QGroupBox(text, this);
      case twin_kind_t::tabs: {
        auto* w = new QTabWidget(this);
        for (const QString& t : c.texts) w->addTab(new QWidget, t);
        w->setCurrentIndex(c.value);
        return w;
      }
      case twin_kind_t::grid: {
        auto* w = new QTableWidget(c.rows, c.cols, this);
        // The program's grids show all their cells, without scroll bars.
        w->horizontalHeader()->hide();
        w->verticalHeader()->hide();
        w->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        w->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        w->horizontalHeader()->setMinimumSectionSize(1);
        w->verticalHeader()->setMinimumSectionSize(1);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int r = 0; r < c.rows; ++r)
          for (int k = 0; k < c.cols; ++k)
            w->setItem(r, k, new QTableWidgetItem(c.texts.value(r * c.cols + k)));
        return w;
      }
      case twin_kind_t::plot: {
        auto* w = new plot_t(c.rows, c.cols);
        w->setParent(this);
        return w;
      }
      case twin_kind_t::gradient: {
        auto* w = new gradient_t;
        w->setParent(this);
        return w;
      }
      case twin_kind_t::menu_bar: {
        auto* w = new QMenuBar(this);
        for (const QString& t : c.texts) w->addMenu(t);
        return w;
      }
    }
    return new QWidget(this);
  }

  twin_desc_t desc_;
  std::vector<std::pair<QWidget*, const twin_control_t*>> controls_;
};
