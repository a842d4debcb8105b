# One helper per kind of target; every target gets the same settings.
#
# Layering is decided here and nowhere else. A library's headers are staged under
# <build>/zqinc/<target>/<path below src>, and a target sees only its own staging folder and
# those of the libraries it links, so including a header of a library above it fails to compile.
# Model libraries also see a poisoned QtWidgets/QtPrintSupport, so no spelling of a widget
# header compiles there.

set(ZQ_PCH_HEADER ${CMAKE_SOURCE_DIR}/cmake/zq_pch.h)
set(ZQ_STAGE_DIR ${CMAKE_BINARY_DIR}/zqinc)
set(ZQ_NO_WIDGETS_DIR ${CMAKE_SOURCE_DIR}/cmake/no-widgets)

function(zq_common_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
                             QT_NO_CAST_FROM_BYTEARRAY)
endfunction()

# One precompiled header for the whole tree: every target compiles with the same flags that
# matter to it, and one copy instead of one per target saves minutes of build and gigabytes.
add_library(zq_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/zq_pch.cpp)
zq_common_settings(zq_pch)
target_link_libraries(zq_pch PUBLIC Qt6::Core)
target_precompile_headers(zq_pch PRIVATE ${ZQ_PCH_HEADER})

# Links every header listed in the target's sources into its staging folder.
function(zq_stage_headers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(stage ${ZQ_STAGE_DIR}/${target})
  file(REMOVE_RECURSE ${stage})
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${abs})
    if(rel MATCHES "^\\.\\.")
      message(FATAL_ERROR "${target}: header ${abs} lies outside src/")
    endif()
    get_filename_component(rel_dir ${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${stage}/${rel_dir})
    file(CREATE_LINK ${abs} ${stage}/${rel} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${stage})
  target_include_directories(${target} PUBLIC ${stage})
endfunction()

# Every library of the program is listed in the global property ZQ_LIBRARIES (the tests check
# that no two of them define a class of one name).

# zq_add_library(<name> SOURCES ... [DEPENDS ...] [QT ...])
# A subsystem's headless library: never links Qt Widgets.
function(zq_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zq_common_settings(${name})
  set_property(GLOBAL APPEND PROPERTY ZQ_LIBRARIES ${name})
  zq_stage_headers(${name})
  target_include_directories(${name} BEFORE PRIVATE ${ZQ_NO_WIDGETS_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
  foreach(mod IN LISTS ARG_QT)
    if(mod STREQUAL "Widgets" OR mod STREQUAL "PrintSupport")
      message(FATAL_ERROR "${name}: a model library must not link Qt ${mod}")
    endif()
    target_link_libraries(${name} PUBLIC Qt6::${mod})
  endforeach()
  target_precompile_headers(${name} REUSE_FROM zq_pch)
endfunction()

# zq_add_ui_library(<name> SOURCES ... [DEPENDS ...]): widgets and dialogs of a subsystem.
function(zq_add_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zq_common_settings(${name})
  set_property(GLOBAL APPEND PROPERTY ZQ_LIBRARIES ${name})
  zq_stage_headers(${name})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPENDS})
  target_precompile_headers(${name} REUSE_FROM zq_pch)
endfunction()

# The folders a test reads its fixtures from, defined only for the sources that name them (or
# include a test header that does): a definition on the whole target would differ
# between two checkouts and keep ccache from sharing the other objects and the precompiled header.
# Editing a test source re-runs the configure step, so a source that starts naming them gets them.
function(zq_test_paths target)
  set(pattern "ZQ_SOURCE_DIR|ZQ_TEST_DATA_DIR")
  file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/tests/*.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers})
  # Headers that include such a header name them too: a few passes follow the chain.
  foreach(pass RANGE 3)
    foreach(h IN LISTS headers)
      file(STRINGS ${h} uses REGEX "${pattern}" LIMIT_COUNT 1)
      if(uses)
        list(REMOVE_ITEM headers ${h})
        get_filename_component(hname ${h} NAME)
        string(REPLACE "." "\\." hname ${hname})
        string(APPEND pattern "|[/\"]${hname}\"")
      endif()
    endforeach()
  endforeach()
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    if(NOT abs MATCHES "\\.cpp$")
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
    file(STRINGS ${abs} uses REGEX "${pattern}" LIMIT_COUNT 1)
    if(uses)
      set_property(SOURCE ${abs} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                   ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                   ZQ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    endif()
  endforeach()
endfunction()

# zq_add_test(<name> SOURCES ... [DEPENDS ...] [GUI]): one GoogleTest executable per folder.
function(zq_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zq_common_settings(${name})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE zq_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE zq_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM zq_pch)
  zq_test_paths(${name} ${ARG_SOURCES})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A hung test fails on its own, well inside CI's limit.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# zq_add_program(<name> SOURCES ... [DEPENDS ...]): one of the programs in app/.
function(zq_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zq_common_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  install(TARGETS ${name} DESTINATION bin)
endfunction()

# zq_add_bench(<name> SOURCES ... [DEPENDS ...])
function(zq_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zq_common_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
endfunction()
