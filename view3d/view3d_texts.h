// Texts and fonts of the 3D windows from the selected language.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

#include "view3d/plot_paint.h"

QString view3d_text(std::uint32_t id);
// The language's font name on `base`, when it names one.
QFont view3d_font(QFont base);
// Pressure, rpm and time units for the axis labels.
axis_units_t view3d_units();
