# Shows that an export whose definition drifts from its declaration in include/vellum/
# does not compile: each case compiles an export file as it is (which must succeed)
# and a copy with one parameter type changed (which must fail, naming the export).
# cmake -DCXX=... -DSOURCE_DIR=... -DWORK_DIR=... -P interface-drift.cmake
set(cases
  "keyscan/exports.cpp|VELLUM_EXPORT int id_closeIndex(int handle)|VELLUM_EXPORT int id_closeIndex(long handle)|id_closeIndex"
  "reader/read_export.cpp|VELLUM_EXPORT ReadResult* read(const char* key)|VELLUM_EXPORT ReadResult* read(char* key)|ReaderRead"
  "reader/exports.cpp|VELLUM_EXPORT int addSearchIndex(int id, int number)|VELLUM_EXPORT int addSearchIndex(int id, short number)|ReaderAddSearchIndex"
  "treeconf/exports.cpp|VELLUM_EXPORT int tconf_AddIni(void)|VELLUM_EXPORT int tconf_AddIni(int)|tconf_AddIni"
  "glossa/glossa.cpp|VELLUM_EXPORT int isBlank(const char* text)|VELLUM_EXPORT int isBlank(char* text)|GlossaIsBlank"
  "modframe/param_exports.cpp|VELLUM_EXPORT int setInt(const char* name, int value)|VELLUM_EXPORT int setInt(const char* name, long value)|setInt")
file(MAKE_DIRECTORY ${WORK_DIR})
set(flags -std=c++20 -fsyntax-only -I${SOURCE_DIR}/include -I${SOURCE_DIR})
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 from)
  list(GET parts 2 to)
  list(GET parts 3 named)
  file(READ ${SOURCE_DIR}/${file} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: no \"${from}\" to change")
  endif()
  execute_process(COMMAND ${CXX} ${flags} ${SOURCE_DIR}/${file}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${file} does not compile as it is:\n${out}")
  endif()
  string(REPLACE "${from}" "${to}" drifted "${text}")
  string(REPLACE "/" "_" copy ${file})
  file(WRITE ${WORK_DIR}/${copy} "${drifted}")
  execute_process(COMMAND ${CXX} ${flags} ${WORK_DIR}/${copy}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${file} with \"${to}\" compiles")
  endif()
  string(FIND "${out}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} with \"${to}\" fails for another reason:\n${out}")
  endif()
  message(STATUS "${file}: \"${to}\" does not compile")
endforeach()
