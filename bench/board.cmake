# A frame of the game's board in play (the shipped content, a level started
# by the scripts) beside a plain opaque copy of its background.
add_executable(bench_board ${CMAKE_CURRENT_LIST_DIR}/bench_board.cpp)
target_link_libraries(bench_board PRIVATE game_lua game_demo platform_testing benchmark::benchmark)
target_compile_definitions(bench_board PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}")
add_dependencies(bench_board stage_content generate_content)
