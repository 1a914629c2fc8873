BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
BENCH_SECONDS ?= 600
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 2
SOAK_RESTARTS ?= 200
SOAK_SECONDS ?= 3600
SOAK_FRAMES ?= 20000
SOAK_TRACE_MB ?=
SOAK_IMPORTS ?= yes
# Every build here uses clang, the compiler that the fuzz build needs for libFuzzer, so that a
# source clang cannot compile fails make test (and CI), not only make fuzz. g++ builds too:
# make CXX_COMPILER=g++ (or cmake's default, as without the Makefile).
CXX_COMPILER ?= clang++

.PHONY: all deps configure build run test bench fuzz soak clean

all: build

deps:
	@scripts/install-deps.sh

# Configures once per build folder, build type and compiler; after that the build itself runs
# CMake again when a CMake file changes. CMake makes a folder configured for another compiler anew.
configure: deps
	@compiler=$$(command -v $(CXX_COMPILER)) || { echo "$(CXX_COMPILER) not found" >&2; exit 1; }; \
	cache=$(BUILD_DIR)/CMakeCache.txt; \
	grep -qx 'CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)' $$cache 2>/dev/null \
		&& grep -qE "^CMAKE_CXX_COMPILER:[A-Z]+=$$compiler\$$" $$cache \
		&& [ -f $(BUILD_DIR)/build.ninja ] \
		|| cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
			-DCMAKE_CXX_COMPILER=$$compiler >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/app/velmar

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every benchmark program, each for at most BENCH_SECONDS; fails naming each one that failed (a
# crash included) or did not end in time, and when none was found.
bench: build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks.sh $(BUILD_DIR) $(BENCH_SECONDS)

# Every fuzz target under ASan/UBSan, FUZZ_SECONDS each, FUZZ_PARALLEL at a time.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE= \
		"-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only" -DCMAKE_CXX_COMPILER=clang++ \
		-DVELMAR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

# The restart soak: the application restarted SOAK_RESTARTS times, for at most SOAK_SECONDS, on
# the test box streaming SOAK_FRAMES frames a second, the trace limited to SOAK_TRACE_MB when set,
# a settings file imported before each restart unless SOAK_IMPORTS is no; under the X server of
# DISPLAY, or under a virtual one (xvfb-run) without one.
soak: build
	@soak="$(BUILD_DIR)/soak/restart_soak $(if $(filter no,$(SOAK_IMPORTS)),--no-imports) \
		$(SOAK_RESTARTS) $(SOAK_SECONDS) $(SOAK_FRAMES) $(SOAK_TRACE_MB)"; \
	limit=$$(( $(SOAK_SECONDS) + 120 )); \
	if [ -n "$$DISPLAY" ]; then timeout --kill-after=10 $$limit $$soak; \
	else timeout --kill-after=10 $$limit xvfb-run -a -s "-screen 0 1920x1080x24" $$soak; fi

clean:
	rm -rf $(BUILD_DIR)
