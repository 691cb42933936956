#include "platform/qt/private_fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace platform {

void install_font_substitutes() {
  // A family's substitutes after the first are where Qt looks for the
  // letters the first one lacks. Written only when missing: Qt reads the
  // table without a lock, and a thread may be resolving fonts meanwhile.
  const auto add = [](const QString& family, const QStringList& substitutes) {
    const QStringList known = QFont::substitutes(family);
    if (std::all_of(substitutes.cbegin(), substitutes.cend(),
                    [&known](const QString& s) { return known.contains(s, Qt::CaseInsensitive); }))
      return;
    QFont::insertSubstitutions(family, substitutes);
  };
  const QString thai = QString::fromLatin1(thai_fallback_family);
  add(QStringLiteral("Calibri"), QStringList{QString::fromLatin1(private_font_family), thai});
  add(QStringLiteral("Arial"), QStringList{QStringLiteral("Liberation Sans"), thai});
}

int install_private_fonts(const std::string& font_dir) {
  int added = 0;
  for (const char* file : private_font_files) {
    const QString path = QString::fromStdString(font_dir) + QLatin1String(file);
    if (QFontDatabase::addApplicationFont(path) >= 0) ++added;
  }
  install_font_substitutes();
  return added;
}

void install_private_fonts_once(const std::string& font_dir) {
  static QPointer<QCoreApplication> added_for;
  if (added_for && added_for == QCoreApplication::instance()) return;
  added_for = QCoreApplication::instance();
  install_private_fonts(font_dir);
}

bool drawn_with_private_fonts(std::string_view family) {
  const QString name = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
  return name.compare(QLatin1String("Calibri"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String(private_font_family), Qt::CaseInsensitive) == 0;
}

}  // namespace platform
