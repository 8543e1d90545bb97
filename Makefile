# Entry points: `make run` starts the program, `make test` runs every test headless.
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local
# The program users run: optimised, the programs only.
RELEASE_DIR := build/release
# Debug with the address and undefined-behaviour sanitizers.
TEST_DIR := build/test
# The optimised program again with -Werror, with its tests and the benchmarks.
OPT_DIR := build/test-release
# The project's own sources, for clang-tidy; generated files under build/ are left out.
OWN_SOURCES := ^$(CURDIR)/(app|bench|cli|common|tests|updater)/

.PHONY: deps run build install package test test-release tidy bench clean

deps:
	./scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLDFOLIO_TESTS=OFF \
	    -DHOLDFOLIO_BENCH=OFF

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	./$(RELEASE_DIR)/app/ui/holdfolio

install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX) --strip

package: build
	cd $(RELEASE_DIR) && cpack

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOLDFOLIO_SANITIZE=ON \
	    -DHOLDFOLIO_WERROR=ON -DHOLDFOLIO_BENCH=OFF

test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(OPT_DIR)/build.ninja:
	cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLDFOLIO_WERROR=ON

test-release: deps $(OPT_DIR)/build.ninja
	cmake --build $(OPT_DIR) -j $(JOBS)
	cd $(OPT_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Over the optimised build's compile commands; it is built first for the generated moc files.
tidy: deps $(OPT_DIR)/build.ninja
	cmake --build $(OPT_DIR) -j $(JOBS)
	run-clang-tidy -p $(OPT_DIR) -j $(JOBS) -quiet -header-filter='$(OWN_SOURCES)|/layers/' \
	    '$(OWN_SOURCES)'

bench: deps $(OPT_DIR)/build.ninja
	cmake --build $(OPT_DIR) -j $(JOBS)
	@for b in $(OPT_DIR)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
