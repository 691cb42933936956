// Placement of the areas inside the main window's frame whose pages have no
// layout table yet: every placed control keeps its design bounds inside its
// parent, and a parent scales its placed children from its design size to its
// present size (value x extent / key, truncated). Each page's table replaces
// its share of this.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Places `w` at `design` inside a parent of design size `parent_design`.
void place(QWidget* w, const QRect& design);
void set_design_size(QWidget* parent, QSize design);
// Recomputes the bounds of every placed descendant of `root`, parents first.
void apply_interim_layout(QWidget* root);
