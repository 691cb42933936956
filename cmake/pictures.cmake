# The page pictures and the busy animation frames, JPEG files compiled into
# the widgets library as Qt resources under :/pictures.
set(TALVOR_PICTURES
    page_readings.jpg page_parameters.jpg page_mapping.jpg page_advanced_map.jpg
    page_diagnostic.jpg page_adaptation.jpg page_advanced.jpg
    busy_1.jpg busy_2.jpg busy_3.jpg busy_4.jpg busy_5.jpg busy_6.jpg busy_7.jpg busy_8.jpg)
list(TRANSFORM TALVOR_PICTURES PREPEND ${CMAKE_SOURCE_DIR}/res/pictures/ OUTPUT_VARIABLE TALVOR_PICTURES_FILES)
qt_add_resources(widgets talvor_pictures
  PREFIX /pictures
  BASE ${CMAKE_SOURCE_DIR}/res/pictures
  FILES ${TALVOR_PICTURES_FILES})
