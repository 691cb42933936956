#include "platform/qt/private_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace platform {

int install_private_fonts(const std::string& font_dir) {
  int added = 0;
  for (const char* file : private_font_files) {
    const QString path = QString::fromStdString(font_dir) + QLatin1String(file);
    if (QFontDatabase::addApplicationFont(path) >= 0) ++added;
  }
  QFont::insertSubstitution(QStringLiteral("Calibri"), QLatin1String(private_font_family));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  return added;
}

}  // namespace platform
