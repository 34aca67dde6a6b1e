# Software triangle rasterizer: fill rates per key, tiny-triangle set-up, and
# a sprite frame against SDL2's software renderer and pixman (bilinear).
brisk_pkg(SDL2 sdl2)
brisk_pkg(Pixman pixman-1)
add_executable(bench_rasterizer bench_rasterizer.cpp)
target_link_libraries(bench_rasterizer PRIVATE engine_rasterizer benchmark::benchmark PkgConfig::SDL2 PkgConfig::Pixman)
