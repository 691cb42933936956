// Runs a function when the scope it stands in ends, also by an exception:
// what must be given back is given back on every way out.
#pragma once

template <class F>
struct on_exit_t {
  F f;
  ~on_exit_t() { f(); }
};
template <class F>
on_exit_t(F) -> on_exit_t<F>;
