# The two everyday commands: `make run` and `make test`. Both set up the machine first.
JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_TSAN ?= build-tsan
FUZZ_SECONDS ?= 30
GENERATOR := -G Ninja

.PHONY: setup build run test package test-sanitize test-tsan fuzz fuzz-seeds bench format format-check clean

setup:
	@bash scripts/setup.sh

build: setup
	@echo "build: configuring $(BUILD)/"
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@echo "build: compiling everything with $(JOBS) jobs (the first time takes several minutes)"
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only what it starts: the programs and their assets, not the tests and benchmarks.
run: setup
	@echo "run: configuring $(BUILD)/"
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@echo "run: compiling the programs and drawing their assets with $(JOBS) jobs (the first time takes a few minutes)"
	@cmake --build $(BUILD) -j $(JOBS) --target zumvo_run
	@bash scripts/run.sh $(BUILD)

test: build
	@QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --label-exclude fuzz

# The Debian package from the same build tree (only what it holds is built), checked with
# dpkg-deb and lintian: $(BUILD)/package/zumvo_VERSION-1_ARCH.deb.
package: setup
	@cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target zumvo_installables
	@bash scripts/package.sh $(BUILD)

test-sanitize: setup
	@cmake -S . -B $(BUILD_ASAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DZUMVO_SANITIZE=ON \
	  -DZUMVO_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS) --label-exclude fuzz

# ThreadSanitizer (clang): the parts with threads of their own, the engine, sound and service.
TSAN_TARGETS := test_engine test_sound test_server
test-tsan: setup
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_TSAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZUMVO_TSAN=ON -DZUMVO_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TARGETS)
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=$${SDL_AUDIODRIVER:-dummy} \
	  ctest --test-dir $(BUILD_TSAN) --output-on-failure -j $(JOBS) -L 'engine|sound|server'

# libFuzzer targets (clang, ASan + UBSan), each run for FUZZ_SECONDS.
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZUMVO_FUZZ=ON -DZUMVO_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)
	@ctest --test-dir $(BUILD_FUZZ) --output-on-failure -j $(JOBS) -L fuzz

# Rewrites the seed corpora in fuzz/corpus from the project's own encoders and writers.
fuzz-seeds: build
	@rm -rf fuzz/corpus && $(BUILD)/tools/fuzzseeds/zumvo-fuzz-seeds fuzz/corpus

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The code's layout (.clang-format): format rewrites the tracked sources, format-check fails
# on any file that differs from it.
FORMAT_FILES = git ls-files '*.cpp' '*.h'
format: setup
	@$(FORMAT_FILES) | xargs clang-format -i
format-check: setup
	@$(FORMAT_FILES) | xargs clang-format --dry-run -Werror && echo "format-check: every file follows .clang-format"

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ) $(BUILD_TSAN)
