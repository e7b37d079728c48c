# The physics benchmark times our queries against stock Bullet and plain Embree on the same rays, so it links
# both directly.
find_package(embree 3 REQUIRED)
shooter_bench(bench_physics SOURCES bench_physics.cpp DEPS platform)
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_physics PRIVATE ${BULLET_LIBRARIES} embree)
