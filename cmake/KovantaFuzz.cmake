# The libFuzzer build (KOVANTA_FUZZ=ON): clang only, in a build folder of its own. The libraries a
# fuzz target links are compiled with coverage instrumentation and the address and
# undefined-behaviour sanitizers; the targets themselves also get libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KOVANTA_FUZZ needs clang (libFuzzer): configure with "
                      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

# Undefined behaviour stops the run like a memory error, so libFuzzer records the input.
set(KOVANTA_FUZZ_SANITIZERS address,undefined)
set(KOVANTA_FUZZ_FLAGS -fno-omit-frame-pointer -fno-sanitize-recover=all)

# Instruments a library for fuzzing without linking libFuzzer's main into it.
function(kovanta_fuzz_instrument target)
  target_compile_options(${target} PRIVATE
    -fsanitize=fuzzer-no-link,${KOVANTA_FUZZ_SANITIZERS} ${KOVANTA_FUZZ_FLAGS})
endfunction()

# kovanta_fuzz_target(<name> <source> LIBS <targets...>): one libFuzzer program.
function(kovanta_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE
    -fsanitize=fuzzer,${KOVANTA_FUZZ_SANITIZERS} ${KOVANTA_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${KOVANTA_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  kovanta_warnings(${name})
  add_dependencies(fuzz_targets ${name})
endfunction()
