#include "platform/qt/image_preload.h"

#include "tests/widgets/test_app.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QThread>

#include <cstdlib>

namespace {

QImage sample_picture() {
  QImage image(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
  return image;
}

QByteArray written(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format;
  return bytes;
}

// Read with no format given: the reader asks the plugins, as an icon does.
QImage read_back(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// The plugins loaded on the other thread live in the window thread once it
// is done (one left to the finished thread would be deleted and sent events
// from the wrong thread), and pictures read through them read as before.
TEST(ImagePreload, PluginsLoadedAheadServeTheWindowThread) {
  widgets_test_app();
  { const platform::image_plugins_ahead_t ahead; }

  // Looked at before anything on this thread uses a plugin: a reader here
  // would take a plugin whose thread has ended over to this one.
  const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
  int plugins = 0;
  for (const QString& name : folder.entryList(QDir::Files)) {
    QPluginLoader loader(folder.filePath(name));
    if (!loader.isLoaded()) continue;  // not a plugin, or not one of this Qt's
    QObject* plugin = loader.instance();
    ASSERT_NE(plugin, nullptr) << name.toStdString();
    EXPECT_EQ(plugin->thread(), QThread::currentThread()) << name.toStdString();
    ++plugins;
  }
  EXPECT_GT(plugins, 0);  // the jpeg reader's, at least

  const QImage picture = sample_picture();
  EXPECT_EQ(read_back(written(picture, "png")), picture);
  const QImage jpeg = read_back(written(picture, "jpeg"));
  ASSERT_EQ(jpeg.size(), picture.size());
  EXPECT_LT(std::abs(qRed(jpeg.pixel(20, 10)) - qRed(picture.pixel(20, 10))), 24);
}
