# Every fuzz target also runs, without libFuzzer, on its seed corpus in
# fuzz/corpus/<target>/: inputs that once failed are kept there, so each one
# stays a regression test in the regular and the sanitizer builds.
if(NOT TORVEL_FUZZ)
  foreach(target fuzz_world fuzz_palette fuzz_answer fuzz_source fuzz_script fuzz_caster)
    add_executable(replay_${target} ${CMAKE_SOURCE_DIR}/fuzz/${target}.cpp
                                    ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${target} PRIVATE torvel_tools torvel_warnings)
    add_test(NAME replay_${target}
             COMMAND replay_${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target})
  endforeach()
endif()
