# What reading a save back before it replaces the previous one costs each save
# (a plain program, no Google Benchmark).
add_executable(bench_save_check ${CMAKE_CURRENT_LIST_DIR}/bench_save_check.cpp)
target_link_libraries(bench_save_check PRIVATE game_lua game_demo platform_testing)
target_compile_definitions(bench_save_check PRIVATE BRISK_GAME_DIR="${BRISK_GAME_DIR}")
add_dependencies(bench_save_check stage_content generate_content)
