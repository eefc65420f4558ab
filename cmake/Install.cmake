# `cmake --install` and the Debian package (`cpack -G DEB` in the build folder).
#
# The programs find their libraries and data in their own folder, so they live with
# them in lib/lexaro/, reached from bin/ by links (the folder of /proc/self/exe is the
# link's target). What is the same on every machine sits in share/lexaro/ and is linked
# into lib/lexaro/ by name. An installed program cannot write to that folder, so it
# keeps settings and sets in the user's configuration folder (platform/userfolders.h).

set(LEXARO_INSTALL_LIB lib/lexaro)
set(LEXARO_INSTALL_SHARE share/lexaro)

set(lexaro_programs Lexaro Glancer idxc lookup lexarod)
set(lexaro_modules Keyscan Reader Treeconf Glossa GlancerDll mcr WebView Sound)
foreach(t IN LISTS lexaro_programs lexaro_modules)
  if(TARGET ${t})
    install(TARGETS ${t} RUNTIME DESTINATION ${LEXARO_INSTALL_LIB}
                         LIBRARY DESTINATION ${LEXARO_INSTALL_LIB})
  endif()
endforeach()

set(lexaro_shared_data
    record.css article.css article-dark.css Lexaro_RUS.lng Glancer_RUS.lng english.lang russian-1251.lang utf8.lang zal.mcr
    glancer-autostart.desktop lexaro.png lexaro.svg glancer.png glancer.svg)
foreach(f IN LISTS lexaro_shared_data)
  install(FILES ${LEXARO_BIN_DIR}/${f} DESTINATION ${LEXARO_INSTALL_SHARE})
endforeach()
install(FILES ${LEXARO_BIN_DIR}/dicts/sample.idx DESTINATION ${LEXARO_INSTALL_SHARE}/dicts)

foreach(app lexaro glancer)
  install(FILES ${LEXARO_BIN_DIR}/${app}.desktop DESTINATION share/applications)
  install(FILES ${LEXARO_BIN_DIR}/${app}.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${LEXARO_BIN_DIR}/${app}.png DESTINATION share/icons/hicolor/64x64/apps)
endforeach()

# Links made at install time, relative so that a package and a DESTDIR stay movable.
set(links)
foreach(t IN LISTS lexaro_programs)
  if(TARGET ${t})
    list(APPEND links "bin/${t}|../${LEXARO_INSTALL_LIB}/${t}")
  endif()
endforeach()
foreach(f IN LISTS lexaro_shared_data ITEMS dicts)
  list(APPEND links "${LEXARO_INSTALL_LIB}/${f}|../../${LEXARO_INSTALL_SHARE}/${f}")
endforeach()
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(link IN ITEMS ${links})
    string(REPLACE \"|\" \";\" parts \"\${link}\")
    list(GET parts 0 name)
    list(GET parts 1 target)
    get_filename_component(folder \"\${root}/\${name}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(REMOVE \"\${root}/\${name}\")
    file(CREATE_LINK \"\${target}\" \"\${root}/\${name}\" SYMBOLIC)
    message(STATUS \"Link: \${root}/\${name} -> \${target}\")
  endforeach()
")

# The Debian package: what the programs load at run time, found by dpkg-shlibdeps, and
# the fonts, spelling and morphology data they use.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lexaro developers <lexaro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dictionary suite: look words up as you type, and in any program")
set(CPACK_PACKAGE_DESCRIPTION "Lexaro looks words up in many large dictionaries as you type, \
with no load time. Glancer translates the word you copy in any program (Ctrl+C+C).")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dejavu-core, hunspell-en-us, hunspell-ru, wordnet-base, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dict-gcide, dict-wn, dict-freedict-eng-rus")
include(CPack)

if(LEXARO_TESTS)
  # Installs into a temporary prefix and runs the programs from there as another user.
  add_test(NAME install_e2e COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/install_e2e.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_e2e PROPERTIES TIMEOUT 180 LABELS "e2e")
endif()
