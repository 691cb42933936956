// The parameters page as the program builds it, for the tests of its layout
// table and for pictures of it: under a TabParameters of the design size,
// with the texts of the language the program starts in, every control of the
// table shown (the fitter opens the detail groups one at a time), every list
// at its longest item, every spin edit at its widest value, and a live
// frame's texts (a valve delay of 12.5 s, a service reminder with time
// left), so that a text cut at some size shows. The link's image, live block
// and injector names are given back as they were when the page goes.
#pragma once

#include <QWidget>

#include <memory>

#include "shell/part_contract.h"
#include "link/blocks.h"
#include "link/injector_types.h"

class params_page_t;

class params_layout_page_t {
 public:
  params_layout_page_t();
  ~params_layout_page_t();
  params_layout_page_t(const params_layout_page_t&) = delete;
  params_layout_page_t& operator=(const params_layout_page_t&) = delete;

  // A control of the page by its object name, TabParameters included.
  QWidget* control(const char* name) const;

  std::unique_ptr<QWidget> TabParameters;

 private:
  struct part_t final : page_part_t {
    void init() override {}
    void update() override {}
    void tick() override {}
  };

  drv::param_image_t saved_image_;
  decltype(drv::readings) saved_readings_;
  decltype(drv::injector_type_names) saved_names_;
  part_t part_;
  std::unique_ptr<params_page_t> page_;
};
