# The browser seam: browser.h carries no engine; the engine, the record scheme and
# whatever links client_ui_browser come with Qt WebEngine. Programs and tests that
# show no pages never link it.
find_package(Qt6 REQUIRED COMPONENTS Widgets WebEngineWidgets)
add_library(client_ui_browser STATIC
  ${CMAKE_CURRENT_LIST_DIR}/browser.h ${CMAKE_CURRENT_LIST_DIR}/browser_scheme.h
  ${CMAKE_CURRENT_LIST_DIR}/browser_webengine.cpp ${CMAKE_CURRENT_LIST_DIR}/browser_scheme.cpp)
set_target_properties(client_ui_browser PROPERTIES AUTOMOC ON)
target_include_directories(client_ui_browser PUBLIC ${PROJECT_SOURCE_DIR}/include
                           ${PROJECT_SOURCE_DIR})
target_link_libraries(client_ui_browser PUBLIC Qt6::Widgets
                      PRIVATE Qt6::WebEngineWidgets lexaro_warnings)

if(LEXARO_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Network Test)
  lexaro_qt_test(client_ui_browser_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/browser_test.cpp
                 LIBS client_ui_browser Qt6::Network XVFB)
endif()
