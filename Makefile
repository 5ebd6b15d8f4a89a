# `make` installs what is missing and builds the release configuration;
# `make test` builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test;
# `make bench` builds and runs the benchmarks in the release configuration;
# `make fuzz` builds the fuzz targets with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer, libFuzzer) and runs each for FUZZ_SECONDS
# (FUZZ_JOBS at once), failing on a finding;
# `make tsan` builds the threaded test programs with ThreadSanitizer and runs them.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180
FUZZ_JOBS ?= 1

.PHONY: all deps release test tsan bench fuzz clean

all: release

deps:
	@scripts/install-deps.sh

release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOL_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOL_TSAN=ON
	cmake --build build/tsan -j $(JOBS) --target threaded-tests
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/support/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) -L threads

bench: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOL_BENCH=ON
	cmake --build build/release -j $(JOBS)
	cmake --build build/release --target run-benchmarks

fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DZOL_SANITIZE=ON -DZOL_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzz-targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz.sh build/fuzz

clean:
	rm -rf build
