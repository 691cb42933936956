// Renders the parameters page, laid out by its table, sheet by sheet at a
// few page sizes: params_layout_shots <folder>.
#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "layout/params_tab_layout.h"
#include "tests/layout/params_layout_page.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots/pd");
  QDir().mkpath(folder);
  const QSize sizes[] = {{730, 579}, {800, 600}, {1600, 1000}};
  for (const QSize size : sizes) {
    // Each size starts from a new page and a new layout, so nothing carries over from the size
    // before.
    params_layout_page_t page;
    hierarhic_control_resizer_t root;
    // Makes TabParameters the root of the layout: its own client area is the size everything below
    // is computed from.
    root[page.TabParameters.get()].own_client_size = 1;
    init_layout_tab_parameters(root, page.TabParameters.get());
    root.close();
    page.TabParameters->resize(size);
    page.TabParameters->show();
    root.compute();
    root.apply();
    auto* tabs = static_cast<QTabWidget*>(page.control("PageParametry"));
    // The detail boxes that share a place, one of each set at a time.
    const std::vector<std::vector<const char*>> sets = {
        {"GroupBoxPar5x", "GroupBoxPar2x"}, {"GroupBoxAdv1x", "GroupBoxPar3"},
        {"GroupBoxAdv6", "GroupBoxAdv7x", "GroupBoxAdv8"}};
    for (int variant = 0; variant < 3; ++variant) {
      // The variant is the index of the box to show, held to the last one of a shorter set.
      // Variants 0, 1, 2 show boxes 0, 1, 1 of a pair and 0, 1, 2 of the set of three.
      for (const auto& set : sets)
        for (std::size_t k = 0; k < set.size(); ++k)
          page.control(set[k])->setVisible(static_cast<int>(k) == std::min<int>(variant, set.size() - 1));
      for (int i = 0; i < tabs->count(); ++i) {
        // Variant 2 differs from variant 1 only in the set of three, so just the sheet at index 2
        // is drawn again.
        if (variant == 2 && i != 2) continue;
        tabs->setCurrentIndex(i);
        // Lets Qt handle the sheet change and the boxes just shown before the picture is taken.
        app.processEvents();
        const QString file = QStringLiteral("%1/%2_%3x%4_%5.png")
                                 .arg(folder, tabs->widget(i)->objectName())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(variant);
        page.TabParameters->grab().save(file);
        std::printf("%s\n", qPrintable(file));
      }
    }
  }
  return 0;
}
