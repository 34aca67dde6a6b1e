# The Players screen with up to the most players the game keeps: the time to
# show the list and the frames per second (a plain program, no Google
# Benchmark).
add_executable(bench_players ${CMAKE_CURRENT_LIST_DIR}/bench_players.cpp)
target_link_libraries(bench_players PRIVATE game_lua game_demo platform_testing)
target_compile_definitions(bench_players PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}")
add_dependencies(bench_players stage_content generate_content)
