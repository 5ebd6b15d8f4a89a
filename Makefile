# `make` installs what is missing and builds the release configuration;
# `make test` builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test;
# `make bench` builds and runs the benchmarks in the release configuration.
JOBS ?= $(shell nproc)

.PHONY: all deps release test bench clean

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

bench: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOL_BENCH=ON
	cmake --build build/release -j $(JOBS)
	cmake --build build/release --target run-benchmarks

clean:
	rm -rf build
