# Navigation: path queries, crowds and builds in a 40 x 40 maze, each against plain Recast/Detour.
shooter_bench(bench_navigation SOURCES bench_navigation.cpp DEPS platform)
target_include_directories(bench_navigation SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
target_link_libraries(bench_navigation PRIVATE ${DETOUR_TILECACHE_LIB} ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
