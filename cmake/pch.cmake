# Precompiled headers. Parsing the standard library's, Qt's and GoogleTest's
# headers was most of every file's compile time (about 3.5 of 4.5 s for a
# widget file under the sanitizers), paid again in each of some 400 files.
# Three headers are compiled once per build and reused by every target of
# their kind: the program's Qt libraries, the tests with Qt, the tests
# without. Targets that use no Qt and test nothing (the link, the platform's
# core, the tools) are left alone: Qt's keywords and macros stay out of them.
# The headers only save parsing; every file still includes what it uses.
set(_talvor_pch_std
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdlib> <cstring>
  <functional> <map> <memory> <optional> <set> <span> <string>
  <string_view> <utility> <vector>)
set(_talvor_pch_qt
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QFont> <QFontMetrics>
  <QGroupBox> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMouseEvent>
  <QPainter> <QProgressBar> <QPushButton> <QString> <QTabWidget> <QTimer>
  <QWidget>)
set(_talvor_pch_test <gtest/gtest.h>)

# Written only when its text differs: a fresh time stamp at every configure
# would compile the anchors, and relink what follows them, on every run.
set(_talvor_pch_anchor ${CMAKE_BINARY_DIR}/pch_anchor.cpp)
file(CONFIGURE OUTPUT ${_talvor_pch_anchor}
  CONTENT "// Compiled only for its precompiled header.\n")

add_library(pch_qt STATIC ${_talvor_pch_anchor})
target_link_libraries(pch_qt PRIVATE Qt6::Widgets)
target_precompile_headers(pch_qt PRIVATE ${_talvor_pch_std} ${_talvor_pch_qt})

if(TALVOR_TESTS)
  # Test code is compiled without optimisation (tests/CMakeLists.txt), and a
  # precompiled header is used only with the options it was made with. Qt's
  # test library stays out: it defines a macro of its own in every target.
  add_library(pch_qt_test STATIC ${_talvor_pch_anchor})
  target_link_libraries(pch_qt_test PRIVATE Qt6::Widgets GTest::gtest)
  target_compile_options(pch_qt_test PRIVATE -O0)
  target_precompile_headers(pch_qt_test PRIVATE
    ${_talvor_pch_std} ${_talvor_pch_qt} ${_talvor_pch_test})

  add_library(pch_test STATIC ${_talvor_pch_anchor})
  target_link_libraries(pch_test PRIVATE GTest::gtest)
  target_compile_options(pch_test PRIVATE -O0)
  target_precompile_headers(pch_test PRIVATE ${_talvor_pch_std} ${_talvor_pch_test})
endif()

# Whether a target links, directly or through the project's own targets,
# any of the given libraries.
function(_talvor_links target wanted out)
  set(seen ${ARGN})
  set(found FALSE)
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib IN_LIST wanted)
      set(found TRUE)
      break()
    endif()
    if(TARGET ${lib} AND NOT lib IN_LIST seen AND NOT lib MATCHES "::")
      list(APPEND seen ${lib})
      _talvor_links(${lib} "${wanted}" sub ${seen})
      if(sub)
        set(found TRUE)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_talvor_pch_dir dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^pch_")
      continue()
    endif()
    _talvor_links(${t} "GTest::gtest" test)
    _talvor_links(${t} "Qt6::Widgets;Qt6::OpenGLWidgets" qt)
    # Any of Qt's libraries makes the code position-independent, which a
    # precompiled header must share with its users.
    _talvor_links(${t} "Qt6::Core;Qt6::Gui;Qt6::Widgets;Qt6::OpenGLWidgets" any_qt)
    if(test AND qt)
      set(from pch_qt_test)
    elseif(test AND NOT any_qt)
      set(from pch_test)
    elseif(qt)
      set(from pch_qt)
    else()
      continue()
    endif()
    if(TARGET ${from})
      target_precompile_headers(${t} REUSE_FROM ${from})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _talvor_pch_dir(${sub})
  endforeach()
endfunction()
_talvor_pch_dir(${CMAKE_SOURCE_DIR})
