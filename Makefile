# Thin layer over the CMake presets: `make run` builds and starts the program,
# `make test` brings what the tests need, builds and runs every test. The
# packages each target needs are listed in tools/packages.
PRESET ?= release
ENSURE := tools/ensure-packages

.PHONY: all build run test cross-test thread-test windows-test windows-suite windows-package package fuzz \
	fuzz-long bench differential tidy tidy-windows clean format

all: build

# The build's own lines go to standard error, so that a piped dialogue's
# bytes stay the program's alone.
build:
	@cmake --preset $(PRESET) </dev/null >&2
	@cmake --build --preset $(PRESET) </dev/null >&2

# The program alone: the tests and benchmarks are built by make test and
# make bench.
run:
	@cmake --preset $(PRESET) </dev/null >&2
	@cmake --build --preset $(PRESET) --target max3 </dev/null >&2
	@./build/$(PRESET)/max3

test:
	@$(ENSURE) program test $(if $(filter aarch64 s390x,$(PRESET)),cross) $(if $(filter clang,$(PRESET)),clang)
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	ctest --preset $(PRESET)

# The whole suite built for 64-bit ARM and for big-endian IBM Z, and run
# under qemu-user.
cross-test:
	@$(MAKE) --no-print-directory test PRESET=aarch64
	@$(MAKE) --no-print-directory test PRESET=s390x

# The library's tests (the shared library alone, from many threads at once)
# under ThreadSanitizer.
thread-test:
	@$(ENSURE) program test
	@$(MAKE) --no-print-directory build PRESET=thread
	ctest --preset thread

# The Windows program for 32 and for 64 bits, built with MinGW-w64: for
# each, its unit tests (with the x87 and with the software arithmetic) and
# the end-to-end tests, which drive its max3.exe from this machine, under
# one Wine server in a prefix of its own kind.
windows-test:
	@$(ENSURE) program test windows-build windows
	tools/wine-session $(MAKE) --no-print-directory windows-suite BITS=
	tools/wine-session --64 $(MAKE) --no-print-directory windows-suite BITS=64

windows-suite:
	@$(MAKE) --no-print-directory build PRESET=windows$(BITS)
	@$(MAKE) --no-print-directory build PRESET=windows$(BITS)-soft
	@$(MAKE) --no-print-directory build PRESET=windows$(BITS)-e2e
	ctest --preset windows$(BITS)
	ctest --preset windows$(BITS)-soft
	ctest --preset windows$(BITS)-e2e

# The ZIPs of the stripped max3.exe, its manual MAX3.TXT, the README and the
# licence, and of the library, in build/windows (32 bits) and
# build/windows64: the compilers and groff are all they need.
windows-package:
	@$(ENSURE) program windows-build
	@$(MAKE) --no-print-directory build PRESET=windows
	@$(MAKE) --no-print-directory build PRESET=windows64
	cd build/windows && cpack -G ZIP
	cd build/windows64 && cpack -G ZIP

# A Debian package of the release build, in build/release, with its dates
# from the last commit.
package:
	@$(ENSURE) program package
	@$(MAKE) --no-print-directory build PRESET=release
	@# CPack says of any package without dependencies that it has none, as if
	@# something were missing; the static program's has none by design.
	@cd build/release && { cpack; echo $$? >cpack.status; } 2>&1 | \
	  grep -v 'CPACK_DEBIAN_PACKAGE_DEPENDS not set'; exit $$(cat cpack.status)

# Each fuzz target for 30 seconds (CI), or for 10 minutes.
fuzz:
	@$(ENSURE) program fuzz
	fuzz/run 30

fuzz-long:
	@$(ENSURE) program fuzz
	fuzz/run 600

# Every ratio to the standard conversions from two ways of timing, for the
# x87 and the software builds, on the program's path and through the library
# (bench/measure, drawn by bench/report into tables and bench/charts/), the
# instructions per number, then whole runs beside two peers.
bench:
	@$(ENSURE) program bench
	@$(MAKE) --no-print-directory build PRESET=release
	@$(MAKE) --no-print-directory build PRESET=soft
	taskset -c $$(($$(nproc) - 1)) ./build/release/bench/measure release build/release/measure.json
	taskset -c $$(($$(nproc) - 1)) ./build/soft/bench/measure soft build/soft/measure.json
	bench/report build/release/measure.json build/soft/measure.json
	PRESET=release bench/instructions_per_number
	PRESET=soft bench/instructions_per_number
	bench/whole_run

# The software extended arithmetic against the x87 unit on two million
# random operands per operation (make test tries a hundred thousand), the
# fast paths of reading and writing against the step-by-step reference on
# 10^8 values (make test tries 20,000 of each class), then every 32-bit float
# written at five fields, every token of up to 7 bytes over 0-9 . + - e E
# read, by both ways, alone and as a token of a text, and handed on as the
# C interface hands it, every word of eight
# digits, every quotient of an integer below 2^30 by 10^1 to 10^22, and
# 2^33 quotients of integers from 2^53 on, 2^34 products by 10^1 to 10^511
# and 2^32 texts of 20 digits, drawn at random, in shards over all the cores.
differential:
	@$(ENSURE) program test
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	MAX3_DIFFERENTIAL_COUNT=2000000 ./build/$(PRESET)/tests/number_tests --gtest_filter='SoftExtended.*'
	MAX3_DIFFERENTIAL_COUNT=17000000 ./build/$(PRESET)/tests/number_tests --gtest_filter='FastPaths.*:IntegerSteps.*:DoubleUnit.*'
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential tokens
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential digits
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential floats
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential quotients
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential long-quotients
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential products
	tests/exhaustive/run ./build/$(PRESET)/tests/exhaustive_differential twenty-digits

# clang-tidy over the program's sources that this build compiles and the
# headers they include (the Windows layer is built by the windows preset:
# tidy-windows), with the checks in .clang-tidy; then the check that its
# header filter takes every header of ours, with a defect planted in one.
tidy:
	@$(ENSURE) program check
	@$(MAKE) --no-print-directory build PRESET=$(PRESET)
	git ls-files 'src/*.cpp' | grep -v '^src/platform/windows/' | \
	  xargs -P 8 -n 1 clang-tidy -p build/$(PRESET) --quiet
	tools/check-tidy-headers $(PRESET)

# The same checks over the Windows layer, with the windows preset's compile
# database.
tidy-windows:
	@$(ENSURE) program check windows-build
	@$(MAKE) --no-print-directory build PRESET=windows
	tools/tidy-windows

format:
	@$(ENSURE) check
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.hpp' '*.c')

clean:
	rm -rf build
