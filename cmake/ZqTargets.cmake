# One helper per kind of target; every target gets the same settings.

set(ZQ_PCH_HEADER ${CMAKE_SOURCE_DIR}/cmake/zq_pch.h)

function(zq_common_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
                             QT_NO_CAST_FROM_BYTEARRAY)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()

# zq_add_library(<name> SOURCES ... [DEPENDS ...] [QT ...])
# A subsystem's headless library: never links Qt Widgets.
function(zq_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zq_common_settings(${name})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
  foreach(mod IN LISTS ARG_QT)
    if(mod STREQUAL "Widgets")
      message(FATAL_ERROR "${name}: a model library must not link Qt Widgets")
    endif()
    target_link_libraries(${name} PUBLIC Qt6::${mod})
  endforeach()
  target_precompile_headers(${name} PRIVATE ${ZQ_PCH_HEADER})
endfunction()

# zq_add_ui_library(<name> SOURCES ... [DEPENDS ...]): widgets and dialogs of a subsystem.
function(zq_add_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zq_common_settings(${name})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPENDS})
  target_precompile_headers(${name} PRIVATE ${ZQ_PCH_HEADER})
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
  target_precompile_headers(${name} PRIVATE ${ZQ_PCH_HEADER})
  target_compile_definitions(${name} PRIVATE ZQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             ZQ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # A hung test fails on its own, well inside CI's limit.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# zq_add_bench(<name> SOURCES ... [DEPENDS ...])
function(zq_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  zq_common_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
endfunction()
