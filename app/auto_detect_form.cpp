#include "app/auto_detect_form.h"

#include <QLabel>
#include <QPushButton>

#include "app/main_form.h"
#include "app/shell_link.h"
#include "link/connection.h"
#include "link/ports.h"
#include "widgets/pictures.h"

TAutoDetectForm* AutoDetectForm = nullptr;

namespace {

std::vector<std::uint8_t> discover_ports() {
  drv::clear_port_table();
  drv::scan_ftdi_ports();
  drv::scan_registry_ports();
  drv::scan_dos_devices();
  drv::collect_found_ports();
  return drv::found_ports;
}

}  // namespace

TAutoDetectForm::TAutoDetectForm(QWidget* owner) : QDialog(owner) {
  setObjectName("AutoDetectForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(238, 49);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(128, 255, 0));
  setPalette(pal);
  QFont f("Arial");
  f.setPixelSize(18);
  setFont(f);

  AbGradient7 = new QLabel(this);
  AbGradient7->setObjectName("AbGradient7");
  AbGradient7->setGeometry(rect());
  AbGradient7->hide();

  for (std::size_t i = 0; i < images.size(); ++i) {
    QLabel* image = new QLabel(this);
    image->setObjectName(QString("Image%1").arg(i + 1));
    image->setGeometry(8, 8, 32, 32);
    image->hide();
    images[i] = image;
  }

  // Left of the button, where the widest port name ("COM255") fits.
  LabelPort = new QLabel(this);
  LabelPort->setObjectName("LabelPort");
  LabelPort->setGeometry(42, 8, 60, 32);
  LabelPort->setAlignment(Qt::AlignCenter);
  QFont port_font = f;
  port_font.setPixelSize(13);
  LabelPort->setFont(port_font);

  BitBtnAnuluj = new QPushButton(this);
  BitBtnAnuluj->setObjectName("BitBtnAnuluj");
  BitBtnAnuluj->setGeometry(104, 8, 121, 32);
  BitBtnAnuluj->setFont(f);
  BitBtnAnuluj->setText("Cancel");
  BitBtnAnuluj->setDefault(true);
  // Ends the scan even when pressed while a trial waits on the port.
  BitBtnAnuluj->setProperty(TMainForm::cancel_property, true);
  connect(BitBtnAnuluj, &QPushButton::clicked, this, &QDialog::reject);

  services.discover = discover_ports;
  services.connect = [](unsigned port, std::uint8_t variant) { return drv::connect(port, variant); };
  FormCreate();
}

void TAutoDetectForm::showEvent(QShowEvent* e) {
  // The frames are read when the dialog is first shown, not with the window
  // at start-up: most runs never show it.
  if (!frames_read_) {
    frames_read_ = true;
    for (std::size_t i = 0; i < images.size(); ++i)
      images[i]->setPixmap(QPixmap::fromImage(widgets::busy_frame(static_cast<int>(i))));
  }
  QDialog::showEvent(e);
}

void TAutoDetectForm::FormCreate() {
  init();
  init_layout();
}

void TAutoDetectForm::init() {
  priv.state = {};
  priv.frames.assign(images.begin(), images.end());
  // A frame covers its whole area; the dialog itself keeps its background fill.
  for (QLabel* frame : priv.frames) frame->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAutoDetectForm::update() {
  // Reacts to no change bit: it only consumes the mask.
  run_update(priv.state, [] {});
}

void TAutoDetectForm::tick() {
  if (!isVisible() || link_busy()) return;
  const auto s = priv.scan.step(priv.state.tick_status.poll_count, services);
  if (s.show_frame < 0) return;
  priv.frames[static_cast<std::size_t>(s.hide_frame)]->hide();
  priv.frames[static_cast<std::size_t>(s.show_frame)]->show();
  if (s.outcome == auto_detect_scan_t::outcome_t::connected) {
    done(QDialog::Accepted);
    return;
  }
  // Shown while the next trial waits and while it runs.
  const std::optional<scan_candidate_t> next = priv.scan.next_trial();
  LabelPort->setText(next ? QString::fromStdString(candidate_port_name(*next)) : QString());
}

void TAutoDetectForm::reset_scan() {
  priv.scan.reset();
  for (QLabel* frame : priv.frames) frame->hide();
  LabelPort->clear();
}
