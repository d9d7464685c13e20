# The README's commands. Each installs what is missing first.
.PHONY: all deps build build-viewer test asan-test run package bench timedemo timedemo-run fuzz format clean web serve-web web-test web-bench

JOBS ?= $(shell nproc)
# The preset (CMakePresets.json) of the desktop build in build/ that build,
# test and web use: default, or ci (every warning an error), which .ci/run
# sets.
PRESET ?= default

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset $(PRESET) -DTORVEL_BUILD_TESTS=ON -DTORVEL_BUILD_BENCH=ON >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

# The programs and the demo world alone: only what they need is installed,
# and the tests and benchmarks are not built.
build-viewer:
	@bash scripts/install-deps.sh run
	@cmake --preset default -DTORVEL_BUILD_TESTS=OFF -DTORVEL_BUILD_BENCH=OFF >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset $(PRESET)
	@bash scripts/web-test.sh

# The page: one HTML file, build-web/torvel.html. The demo world, palette and
# console font come from the desktop build's own tools.
web: deps
	@bash scripts/install-deps.sh web
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target torvel_data torvel_console_font
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)
	@cp build-web/app/torvel.html build-web/torvel.html
	@echo "make web: wrote build-web/torvel.html (open it in a browser, or: make serve-web)"

# Serves the page alone on 127.0.0.1 (PORT, default 8080): build-web/torvel.html
# as / and /torvel.html, nothing else of build-web.
PORT ?= 8080
serve-web: web
	@node scripts/serve-web.js build-web $(PORT)

# The page's tests in headless Chromium (skipped when it cannot be installed).
web-test:
	@bash scripts/web-test.sh

# The page's frame rate next to the headless one, at each quality.
web-bench: web
	@bash scripts/web-bench.sh

asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan

run: build-viewer
	@test -f build/data/tsunami.rvx || { echo "make run: build/data/tsunami.rvx is missing: the build makes the demo world there" >&2; exit 1; }
	@cd build/data && ../app/torvel

# The Debian package torvel_VERSION_ARCH.deb, made by cpack in build/ and
# copied here: sudo apt install ./torvel_0.9_amd64.deb
package:
	@bash scripts/install-deps.sh package
	@cmake --preset default -DTORVEL_BUILD_TESTS=OFF -DTORVEL_BUILD_BENCH=OFF >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@rm -rf build/package
	@cd build && cpack -G DEB -B package >/dev/null
	@for deb in build/package/*.deb; do cp "$$deb" . && echo "make package: wrote $${deb##*/} (install it with: sudo apt install ./$${deb##*/})"; done

bench: build
	@./build/bench/torvel_bench
	@$(MAKE) --no-print-directory timedemo-run

# The recorded tour of the demo world, played as fast as the machine can.
timedemo: build
	@$(MAKE) --no-print-directory timedemo-run

timedemo-run:
	@cd build/data && ../app/rvx play --timedemo ../../data/tour.script

# Runs every fuzz target for FUZZ_SECONDS seconds each, with FUZZ_JOBS worker
# processes (default: one per core).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(or $(TORVEL_FUZZ_JOBS),$(shell nproc))
fuzz:
	@TORVEL_FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-fuzz build-web
