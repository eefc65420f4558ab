# The browser seam: browser.h carries no engine; the engine, the record scheme and
# whatever links client_ui_browser come with Qt WebEngine. Programs and tests that
# show no pages never link it.
find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
lexaro_qt_library(client_ui_browser
  browser.h browser_scheme.h browser_webengine.cpp browser_scheme.cpp)
target_link_libraries(client_ui_browser PRIVATE Qt6::WebEngineWidgets)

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
