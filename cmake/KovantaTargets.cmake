# Warnings that fail the build apply to our own code only.
function(kovanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # g++ 12 at -O3 reports std::string inserts and concatenations inlined from libstdc++ as
  # overlapping copies (-Wrestrict), a known false positive of that release.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # With sanitizer instrumentation g++ 12 reports libstdc++'s own std::function members (inside
  # std::regex) as maybe uninitialized; the sanitizers themselves check what that warning guesses.
  if(KOVANTA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# kovanta_unit_tests(NAME <exe> SOURCES <files...> LIBS <targets...>)
# One test binary per library; every gtest case becomes a CTest test labelled "unit".
function(kovanta_unit_tests)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kovanta_warnings(${ARG_NAME})
  target_compile_definitions(${ARG_NAME} PRIVATE
    KOVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KOVANTA_CONFORMANCE_DIR="${PROJECT_SOURCE_DIR}/tests/conformance")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS unit)
endfunction()

# Lists the sources below a folder, split into library sources and unit tests (foo_test.cpp).
function(kovanta_collect_sources dir out_lib out_tests)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(lib "")
  set(tests "")
  foreach(f IN LISTS all)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests "${f}")
    else()
      list(APPEND lib "${f}")
    endif()
  endforeach()
  set(${out_lib} "${lib}" PARENT_SCOPE)
  set(${out_tests} "${tests}" PARENT_SCOPE)
endfunction()
