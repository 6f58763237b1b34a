# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Where `make install` puts the programs; DESTDIR, as usual, puts the whole tree below a folder.
PREFIX ?= /usr/local

.PHONY: all build run test test-release bench fuzz install deb format clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRV417K_TESTS=OFF
	cmake --build build -j $(JOBS)

run: build
	./scripts/run.sh

test:
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DRV417K_SANITIZE=ON
	cmake --build build-test -j $(JOBS)
	ctest --test-dir build-test --output-on-failure -j $(JOBS)

# The tests with the optimiser on, as a package build runs them; the real clients (label
# console, slow under emulation) ran in `make test` already.
test-release:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DRV417K_TESTS=ON
	cmake --build build-release -j $(JOBS)
	ctest --test-dir build-release --output-on-failure -j $(JOBS) -LE console

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRV417K_TESTS=OFF -DRV417K_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@failed=0; for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || failed=1; done; exit $$failed

install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

deb: build
	cpack --config build/CPackConfig.cmake -B build
	@ls build/*.deb

# The fuzz targets with clang's libFuzzer, FUZZ_SECONDS (60) each: scripts/fuzz.sh.
fuzz:
	JOBS=$(JOBS) ./scripts/fuzz.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-test build-release build-bench build-fuzz
