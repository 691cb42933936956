#include "platform/qt/private_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace platform {

int install_private_fonts(const std::string& font_dir) {
  int added = 0;
  for (const char* file : private_font_files) {
    const QString path = QString::fromStdString(font_dir) + QLatin1String(file);
    if (QFontDatabase::addApplicationFont(path) >= 0) ++added;
  }
  // A family's substitutes after the first are where Qt looks for the
  // letters the first one lacks.
  const QString thai = QString::fromLatin1(thai_fallback_family);
  QFont::insertSubstitutions(QStringLiteral("Calibri"), QStringList{QString::fromLatin1(private_font_family), thai});
  QFont::insertSubstitutions(QStringLiteral("Arial"), QStringList{QStringLiteral("Liberation Sans"), thai});
  return added;
}

}  // namespace platform
