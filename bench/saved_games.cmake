# Saved games at each limit of the budget beside the honest one: load time,
# frames per second and resident memory (a plain program, no Google Benchmark).
add_executable(bench_saved_games ${CMAKE_CURRENT_LIST_DIR}/bench_saved_games.cpp)
target_link_libraries(bench_saved_games PRIVATE game_lua game_demo platform_testing)
target_compile_definitions(bench_saved_games PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}")
add_dependencies(bench_saved_games stage_content generate_content)
