# The card windows: the card registry (Qt-free), the
# card window over the browser seam, and the registry the main window holds.
lexaro_static(lexaro_cardrules openedwindows.cpp)
target_link_libraries(lexaro_cardrules PUBLIC client platform text)

lexaro_qt_library(lexaro_cards cardstate.cpp textform.cpp cardglyphs.cpp cardregistry.cpp)
target_link_libraries(lexaro_cards PUBLIC lexaro_cardrules client_ui client_ui_browser)

if(LEXARO_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Network)
  lexaro_gtest(lexaro_cardrules_test SOURCES openedwindows_test.cpp
               LIBS lexaro_cardrules client_testdicts)
  lexaro_gtest(lexaro_cardstate_test SOURCES cardstate_test.cpp LIBS lexaro_cards client_testdicts)
  lexaro_qt_test(lexaro_textform_test SOURCES tests/textform_test.cpp
                 LIBS lexaro_cards client_testdicts Qt6::Network XVFB TIMEOUT 300)
  lexaro_browser_tests(lexaro_textform_test)
  foreach(t lexaro_cardrules_test lexaro_cardstate_test lexaro_textform_test)
    if(TARGET ${t})
      foreach(lib Reader Keyscan Treeconf idxc)
        add_dependencies(${t} ${lib})
      endforeach()
    endif()
  endforeach()
endif()
