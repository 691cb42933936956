# The font folder beside the program holds Carlito, which has Calibri's
# metrics; the program adds it for itself at start-up. Include this after the
# targets it feeds (stage_folders, talvor, widgets_tests) are defined.
set(TALVOR_CARLITO_DIR /usr/share/fonts/truetype/crosextra
    CACHE PATH "Folder of the Carlito font files (fonts-crosextra-carlito)")
set(TALVOR_FONT_FILES
    Carlito-Regular.ttf Carlito-Bold.ttf Carlito-Italic.ttf Carlito-BoldItalic.ttf)

set(_talvor_font_outputs)
foreach(font IN LISTS TALVOR_FONT_FILES)
  set(_src ${TALVOR_CARLITO_DIR}/${font})
  if(NOT EXISTS ${_src})
    message(FATAL_ERROR "${_src} is missing: install fonts-crosextra-carlito (scripts/deps.sh)")
  endif()
  set(_dst ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/font/${font})
  add_custom_command(OUTPUT ${_dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/font
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_src} ${_dst}
    DEPENDS ${_src}
    COMMENT "Copying ${font} into the font folder"
    VERBATIM)
  list(APPEND _talvor_font_outputs ${_dst})
endforeach()
add_custom_target(stage_fonts ALL DEPENDS ${_talvor_font_outputs})

foreach(_target IN ITEMS stage_folders talvor widgets_tests)
  if(TARGET ${_target})
    add_dependencies(${_target} stage_fonts)
  endif()
endforeach()
