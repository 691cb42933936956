/*
 * Swaps the single Qt translator installed in the application, holding it in a static pointer
 * between calls.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace platform {

bool select_qt_translation(const std::string& locale) {
  static std::unique_ptr<QTranslator> current;
  // The old translation goes first, so an empty locale or a failed load leaves none installed.
  if (current) {
    QCoreApplication::removeTranslator(current.get());
    current.reset();
  }
  if (locale.empty()) return false;
  auto next = std::make_unique<QTranslator>();
  // The exact file only: QTranslator's own fall-backs would try "qtbase.qm".
  const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                           .filePath(QString::fromStdString("qtbase_" + locale + ".qm"));
  if (!QFileInfo::exists(file) || !next->load(file)) return false;
  QCoreApplication::installTranslator(next.get());
  // Qt does not take ownership of an installed translator, so it is kept alive here.
  current = std::move(next);
  return true;
}

}  // namespace platform
