# The card windows: the record file writer and the card registry (Qt-free), the
# card window over the browser seam, and the registry the main window holds.
lexaro_static(lexaro_cardrules recordfile.cpp openedwindows.cpp)
target_link_libraries(lexaro_cardrules PUBLIC client platform)

lexaro_qt_library(lexaro_cards textform.cpp cardglyphs.cpp cardregistry.cpp)
target_link_libraries(lexaro_cards PUBLIC lexaro_cardrules client_ui client_ui_browser)
