# Thin wrappers over the CMake presets. `make test` is what CI runs.
WERROR := $(if $(CI),ON,OFF)
CONFIGURE = cmake --preset $(1) -DVALDRA_WERROR=$(WERROR) > /dev/null
HAVE_CLANG := $(shell command -v clang++ >/dev/null 2>&1 && echo yes)

.PHONY: deps demo test test-release test-asan test-tsan test-fuzz bench clean

deps:
	@scripts/setup-deps.sh

demo: deps
	$(call CONFIGURE,release)
	cmake --build --preset release --target valdra-tour
	./build/release/examples/valdra-tour

test: deps test-release test-asan test-tsan test-fuzz

test-release:
	$(call CONFIGURE,release)
	cmake --build --preset release
	ctest --preset release

test-asan:
	$(call CONFIGURE,asan)
	cmake --build --preset asan
	ctest --preset asan

test-tsan:
	$(call CONFIGURE,tsan)
	cmake --build --preset tsan
	ctest --preset tsan

test-fuzz:
ifeq ($(HAVE_CLANG),yes)
	$(call CONFIGURE,fuzz)
	cmake --build --preset fuzz
	ctest --preset fuzz
else
	@echo "clang++ not found: skipping the fuzz targets"
endif

bench: deps
	$(call CONFIGURE,bench)
	cmake --build --preset bench
	@for b in build/bench/bench/*_benchmark; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf build
