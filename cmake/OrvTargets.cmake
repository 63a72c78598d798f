# orv_library(<name> [QT] LINKS <targets...>)
#   A shared library from <folder>/src (recursively) with its public headers in
#   <folder>/include. Symbols are hidden unless marked with ORV_EXPORT.
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  add_library(${name} SHARED ${sources})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orv_types ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()

# orv_tests(<name> LINKS <targets...>)
#   One test program from <folder>/tests/*.cpp, discovered by CTest. Each test
#   runs with its own data folder (the fixture sets ORV_HOME) and Qt offscreen.
function(orv_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  # tests/e2e/ holds whole-program runs with their own executables.
  list(FILTER sources EXCLUDE REGEX "/tests/e2e/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} orv_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Test names carry their program's name, so `ctest -R <program>` selects them.
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
