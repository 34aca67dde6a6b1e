# The soak run: the shipped demo replayed in a loop, resident memory sampled
# each minute; and the start-up figures. Not a bench_*: `make soak` runs it
# (SOAK_MINUTES, 30 by default), `make bench` does not.
if(TARGET platform_testing)
  add_executable(soak_demo ${CMAKE_CURRENT_LIST_DIR}/soak_demo.cpp ${GAME_DEMO_SOURCES})
  target_link_libraries(soak_demo PRIVATE game platform_sdl platform_testing)
  target_compile_definitions(soak_demo PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}"
                                               BRISK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(soak_demo stage_content generate_content)
endif()
