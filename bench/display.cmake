# Speed of drawing into display surfaces (16 and 32 bits) and of presenting.
add_executable(bench_display ${CMAKE_CURRENT_LIST_DIR}/bench_display.cpp)
target_link_libraries(bench_display PRIVATE engine_graphics benchmark::benchmark)
