# Text speed of bitmap fonts (measure, draw, rescale) and system fonts.
add_executable(bench_fonts ${CMAKE_CURRENT_LIST_DIR}/bench_fonts.cpp)
target_link_libraries(bench_fonts PRIVATE engine_graphics benchmark::benchmark)
