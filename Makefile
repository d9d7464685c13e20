# The README's commands. Each installs what is missing first.
.PHONY: all deps build test asan-test run bench timedemo timedemo-run fuzz format clean

JOBS ?= $(shell nproc)

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default

asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

run: build
	@test -f build/data/tsunami.rvx || { echo "make run: build/data/tsunami.rvx is missing: the build makes the demo world there" >&2; exit 1; }
	@cd build/data && ../app/torvel

bench: build
	@./build/bench/torvel_bench
	@$(MAKE) --no-print-directory timedemo-run

# The recorded tour of the demo world, played as fast as the machine can.
timedemo: build
	@$(MAKE) --no-print-directory timedemo-run

timedemo-run:
	@cd build/data && ../tools/rvx play --timedemo ../../data/tour.script

# Runs every fuzz target for FUZZ_SECONDS seconds each.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-fuzz
