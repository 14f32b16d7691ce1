# Thin layer over the CMake presets: `make run` builds and starts the program,
# `make test` builds it and runs every test.
PRESET ?= release

.PHONY: all build run test cross-test package fuzz fuzz-long bench differential tidy clean format

all: build

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/max3

test: build
	ctest --preset $(PRESET)

# The whole suite built for 64-bit ARM and run under qemu-user.
cross-test:
	$(MAKE) test PRESET=aarch64

# A Debian package of the release build, in build/release.
package:
	cmake --preset release
	cmake --build --preset release
	cd build/release && cpack

# Each fuzz target for 30 seconds (CI), or for 10 minutes.
fuzz:
	fuzz/run 30

fuzz-long:
	fuzz/run 600

# Cost per number beside strtod and snprintf, then whole runs beside two peers.
bench: build
	./build/$(PRESET)/bench/read_write_bench
	bench/whole_run

# The software extended arithmetic against the x87 unit on two million
# random operands per operation (make test tries a hundred thousand).
differential: build
	MAX3_DIFFERENTIAL_COUNT=2000000 ./build/$(PRESET)/tests/unit_tests --gtest_filter='SoftExtended.*'

# clang-tidy over the program's sources, with the checks in .clang-tidy.
tidy: build
	git ls-files 'src/*.cpp' | xargs -P 8 -n 1 clang-tidy -p build/$(PRESET) --quiet

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
