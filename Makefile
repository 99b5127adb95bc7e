# Wraps CMake: every target first installs what is missing.
BUILD_DIR   ?= build
TEST_DIR    ?= build-test
E2E_DIR     ?= build-e2e
BENCH_DIR   ?= build-bench
FUZZ_DIR    ?= build-fuzz
FUZZ_SECONDS ?= 180
PREFIX      ?= /usr/local
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
# A value as one shell word, whatever blanks or quotes it holds.
shell_word = '$(subst ','\'',$(1))'

.PHONY: all deps check-format build demo test bench fuzz fuzz-build install clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DQUIRAN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(call shell_word,$(PREFIX))
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD_DIR)/bin

# Tracked sources formatted as .clang-format says, and no two tracked paths
# that differ only by letter case.
check-format: deps
	@scripts/check-format.sh

# The source checks first; then every test under the sanitizers, then the
# end-to-end tests again against the optimised programs of $(BUILD_DIR), the
# ones make demo and make install use.
test: deps
	$(MAKE) check-format
	$(MAKE) build
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUIRAN_SANITIZE=ON -DQUIRAN_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(E2E_DIR) -DCMAKE_BUILD_TYPE=Release -DQUIRAN_TESTS=ON -DQUIRAN_UNIT_TESTS=OFF \
	    -DQUIRAN_PROGRAM_DIR=$(abspath $(BUILD_DIR))/bin
	cmake --build $(E2E_DIR) --target quiran_e2e_tests -j $(JOBS)
	ctest --test-dir $(E2E_DIR) --output-on-failure -j $(JOBS) -L e2e
	$(MAKE) fuzz-build
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS) -L fuzz

# The fuzz targets need clang: a build of their own.
fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	    -DQUIRAN_TESTS=OFF -DQUIRAN_FUZZ=ON
	cmake --build $(FUZZ_DIR) --target quiran_fuzz -j $(JOBS)

# Each fuzz target in turn for FUZZ_SECONDS.
fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh $(FUZZ_DIR)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DQUIRAN_TESTS=OFF -DQUIRAN_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@scripts/bench.sh $(BENCH_DIR)

# Installs what make built, as it stands: run make first as yourself, then
# make install as the user who may write to PREFIX; the build is never
# configured again (as root) here. COMPONENT=kardoKey installs the keyword
# reader alone.
install:
	@test -f $(call shell_word,$(BUILD_DIR)/cmake_install.cmake) || { echo "install: nothing built in $(BUILD_DIR): run make first" >&2; exit 1; }
	cmake --install $(call shell_word,$(BUILD_DIR)) --prefix $(call shell_word,$(PREFIX)) $(if $(COMPONENT),--component $(call shell_word,$(COMPONENT)))

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(E2E_DIR) $(BENCH_DIR) $(FUZZ_DIR) demo-output
