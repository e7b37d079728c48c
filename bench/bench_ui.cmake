shooter_bench(bench_ui SOURCES bench_ui.cpp DEPS platform)
