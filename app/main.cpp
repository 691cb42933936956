// Until the main window is built the program shows what it can do so far.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("TALVOR");
  QLabel label("TALVOR v. 1.892\n\nThe main window is not built yet.\n"
                "The controller link and the simulator (ecu-sim) are.");
  label.setAlignment(Qt::AlignCenter);
  label.setWindowTitle("TALVOR v. 1.892");
  label.resize(420, 160);
  label.show();
  return QApplication::exec();
}
