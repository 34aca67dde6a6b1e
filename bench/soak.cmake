# The soak run: the shipped demo replayed in a loop, resident memory sampled
# each minute; and the start-up figures. Not a bench_*: `make soak` runs it
# (SOAK_MINUTES, 30 by default), `make bench` does not.
if(TARGET game_demo)
  add_executable(soak_demo ${CMAKE_CURRENT_LIST_DIR}/soak_demo.cpp)
  target_link_libraries(soak_demo PRIVATE game_demo)
  target_compile_definitions(soak_demo PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}"
                                               BRISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(soak_demo stage_content generate_content)
endif()
