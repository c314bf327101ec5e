# make run   — install what is missing, build, start the quiz
# make test  — install what is missing, build, run every test headless
# make bench — install what is missing, build in Release, print the benchmark table

BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
WERROR    ?= OFF
SANITIZE  ?= OFF
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DKENMEI_WERROR=$(WERROR) -DKENMEI_SANITIZE=$(SANITIZE)

.PHONY: setup configure build run test bench format clean

setup:
	@scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/kenmei

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only the programs the benchmarks run are built; the driver prints the table.
bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKENMEI_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target kenmei_bench
	build-bench/bench/kenmei_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-bench build-asan
