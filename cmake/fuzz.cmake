# The fuzz targets: one per reader of outside input, each a source in
# tests/fuzz/ with its seed corpus in tests/fuzz/<target>/.
#
# -DQX_FUZZ=ON (with clang++) instruments everything for libFuzzer and adds a
# qxfuzz-<target> executable per target; tools/fuzz.sh builds and runs them.
# In every build with the tests, each target's source is also linked with a
# small replay driver (qxfuzz-replay-<target>) that ctest runs on its seed
# corpus, so an input once found stays a test.
#
# Included before the layers are defined, so that the instrumentation
# reaches their libraries; qx_fuzz_targets() then adds the targets, once the
# layers are there and before they are checked.
set(QX_FUZZ_TARGETS key_script help_file program_file file_name address_equation host_options patch_file
    files_statement printer_selection printer_overlay_directory)

option(QX_FUZZ "Build the libFuzzer targets (clang++ only)" OFF)
set(QX_FUZZ_ACTIVE OFF)
if(QX_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QX_FUZZ_ACTIVE ON)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
  else()
    message(WARNING "QX_FUZZ needs clang++ (this is ${CMAKE_CXX_COMPILER_ID}); no fuzz targets are built")
  endif()
endif()

# The targets see the run layer and the host side: a layer of their own.
function(qx_fuzz_targets)
  set(files tests/fuzz/fuzz_check.h tests/fuzz/replay_main.cpp)
  foreach(target ${QX_FUZZ_TARGETS})
    list(APPEND files tests/fuzz/${target}_fuzz.cpp)
  endforeach()
  qx_layer(fuzz USES run host FOLDER tests/fuzz FILES ${files})

  foreach(target ${QX_FUZZ_TARGETS})
    set(source ${CMAKE_SOURCE_DIR}/tests/fuzz/${target}_fuzz.cpp)
    if(QX_FUZZ_ACTIVE)
      add_executable(qxfuzz-${target} ${source})
      target_compile_options(qxfuzz-${target} PRIVATE ${QX_WARNINGS})
      target_link_options(qxfuzz-${target} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(qxfuzz-${target} PRIVATE qxrun qxhost)
      add_dependencies(qxfuzz-${target} qx_layer_check)
    endif()
    if(BUILD_TESTING)
      add_executable(qxfuzz-replay-${target} ${source} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
      target_compile_options(qxfuzz-replay-${target} PRIVATE ${QX_WARNINGS})
      target_link_libraries(qxfuzz-replay-${target} PRIVATE qxrun qxhost)
      add_dependencies(qxfuzz-replay-${target} qx_layer_check)
      enable_testing()
      add_test(NAME fuzz_corpus.${target}
               COMMAND qxfuzz-replay-${target} ${CMAKE_SOURCE_DIR}/tests/fuzz/${target})
    endif()
  endforeach()
endfunction()
