# The browser seam: browser.h and the article view of ours (Qt Widgets only). The web
# engine lives in the plug-in library WebView.so beside the programs, which a browser
# loads on its first web page; nothing else links the engine.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
lexaro_qt_library(client_ui_browser
  browser.h browser.cpp browser_native.h browser_native.cpp browser_webpane.h
  soundplayer.h soundplayer.cpp)
target_link_libraries(client_ui_browser PUBLIC client_ui platform PRIVATE Qt6::Multimedia)

find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
lexaro_module(WebView browser_webengine.cpp browser_scheme.cpp browser_scheme.h)
set_target_properties(WebView PROPERTIES AUTOMOC ON)
target_include_directories(WebView PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(WebView PRIVATE Qt6::WebEngineWidgets)
# The programs load it by name; whatever shows a browser needs it built.
add_dependencies(client_ui_browser WebView)

if(LEXARO_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Network)
  lexaro_qt_test(client_ui_browser_test SOURCES tests/browser_test.cpp
                 LIBS client_ui_browser client_ui Qt6::Network XVFB)
endif()

# The browser engine's own code trips two sanitizer checks (a sized delete of another
# type, and memory it keeps until the process ends); tests that start the engine turn
# those two off. Call in the folder that made the tests.
function(lexaro_browser_tests)
  foreach(t ${ARGN})
    if(TEST ${t})
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
                   "ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0")
    endif()
  endforeach()
endfunction()
lexaro_browser_tests(client_ui_browser_test)
