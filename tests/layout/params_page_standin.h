// A stand-in of the parameters page for the layout: the control tree built
// from the layout table's own rows, each control of the class the table
// expects, with the page's English texts, under a TabParameters of the
// design size. The page's real build is elsewhere; this one lets the table
// be checked and looked at on its own.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

struct params_page_standin_t {
  std::unique_ptr<QWidget> TabParameters;
  QWidget* control(const char* name) const;
};

params_page_standin_t make_params_page_standin();

// The sheet a group box lies on.
QWidget* params_sheet_of(const params_page_standin_t& page, const char* group_box);
