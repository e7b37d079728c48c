shooter_bench(bench_animation SOURCES bench_animation.cpp DEPS platform)
