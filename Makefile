# Thin wrappers over the CMake presets. `make test` is what CI runs.
WERROR := $(if $(CI),ON,OFF)
CONFIGURE = cmake --preset $(1) -DVALDRA_WERROR=$(WERROR) > /dev/null
# The fuzz targets need clang; `deps` installs it, so whether it is there is
# asked when the fuzz step runs, not when make reads this file.
FUZZ_CXX := clang++-19

.PHONY: deps demo test test-release test-release-clang test-shared test-asan test-tsan test-fuzz bench clean

deps:
	@scripts/setup-deps.sh

demo: deps
	$(call CONFIGURE,release)
	cmake --build --preset release --target valdra-tour
	./build/release/examples/valdra-tour

test: deps test-release test-release-clang test-shared test-asan test-tsan test-fuzz

test-release:
	$(call CONFIGURE,release)
	cmake --build --preset release
	ctest --preset release

# The same tests built by the second compiler, clang 19 with libstdc++.
test-release-clang:
	$(call CONFIGURE,release-clang)
	cmake --build --preset release-clang
	ctest --preset release-clang

# The shared library as packaged: a plugin loaded with dlopen, only the
# public API exported, a pkg-config consumer and the Debian package.
test-shared:
	$(call CONFIGURE,shared)
	cmake --build --preset shared
	ctest --preset shared

test-asan:
	$(call CONFIGURE,asan)
	cmake --build --preset asan
	ctest --preset asan

test-tsan:
	$(call CONFIGURE,tsan)
	cmake --build --preset tsan
	ctest --preset tsan

test-fuzz:
	@if command -v $(FUZZ_CXX) >/dev/null 2>&1; then \
	  set -e; \
	  echo "cmake --preset fuzz"; $(call CONFIGURE,fuzz) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX); \
	  echo "cmake --build --preset fuzz"; cmake --build --preset fuzz; \
	  echo "ctest --preset fuzz"; ctest --preset fuzz; \
	else \
	  echo "$(FUZZ_CXX) not found: skipping the fuzz targets"; \
	fi

bench: deps
	$(call CONFIGURE,bench)
	cmake --build --preset bench
	@for b in build/bench/bench/*_benchmark; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf build
