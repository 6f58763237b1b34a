# `make test` runs each fuzz target for a few seconds where clang++ links libFuzzer: the targets
# are built with clang in <build>/fuzz, a build of its own that shares the make jobs of this
# one. Where clang++ or libFuzzer is missing, and in test builds without the sanitizers (the
# optimised and package builds), the same tests are there and skip.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

find_program(RV417K_CLANGXX NAMES clang++)
# A fuzzer that does nothing must compile and link: probed at each configure until it does
# (libFuzzer may come later than clang++), then once per clang++ found.
if(RV417K_SANITIZE AND RV417K_CLANGXX AND NOT (RV417K_LIBFUZZER_WORKS AND RV417K_LIBFUZZER_PROBED STREQUAL RV417K_CLANGXX))
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/libfuzzer_probe)
  file(WRITE ${probe}.cpp "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
  execute_process(COMMAND ${RV417K_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe}.cpp -o ${probe}
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(RV417K_LIBFUZZER_WORKS ON CACHE INTERNAL "")
  else()
    set(RV417K_LIBFUZZER_WORKS OFF CACHE INTERNAL "")
  endif()
  set(RV417K_LIBFUZZER_PROBED ${RV417K_CLANGXX} CACHE INTERNAL "")
endif()

if(NOT RV417K_SANITIZE)
  set(fuzz_bin "skip: only the sanitizer build of the tests (make test) runs the fuzz targets")
elseif(NOT (RV417K_CLANGXX AND RV417K_LIBFUZZER_WORKS))
  set(fuzz_bin "skip: no clang++ that links libFuzzer (Debian: clang, libclang-rt-dev)")
else()
  include(ExternalProject)
  # $(MAKE): the sub-build joins the job server of the outer make.
  ExternalProject_Add(rv417k_fuzz_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${RV417K_CLANGXX} -DRV417K_FUZZ=ON -DRV417K_TESTS=OFF -DCMAKE_BUILD_TYPE=
    BUILD_COMMAND $(MAKE) rv417k_fuzz_targets
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  set(fuzz_bin ${CMAKE_BINARY_DIR}/fuzz/fuzz)
endif()

foreach(name ${RV417K_FUZZ_TARGETS})
  add_test(NAME fuzz_smoke_${name}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh --smoke ${name} "${fuzz_bin}")
  set_tests_properties(fuzz_smoke_${name} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
