# A level frame with 12, 50 and 200 chasers on a 40 x 40 maze.
shooter_bench(bench_level SOURCES bench_level.cpp DEPS gameplay)
