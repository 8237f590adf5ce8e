# Everything a fresh Debian 12 machine needs, in two commands: `make run` and `make test`.
BUILD     ?= build
ASAN_DIR  ?= build-asan
WEB_BUILD ?= build-web
PORT      ?= 8000
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local
PACKAGES  := $(shell sed -e 's/\#.*//' packages.txt)

.PHONY: all deps configure build run run-window run-script web serve test sanitize bench format format-check install deb fuzz clean

all: build

# Installs the missing Debian packages when run as root; otherwise prints the one line to run.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "missing Debian packages; run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program runs from the build folder: the graphics driver file lies there.
run: build
	cd $(BUILD) && ./filtresp

# The web page: the same program compiled to WebAssembly by Debian's emscripten, with the
# font tables of the native build. Debian's emscripten finds its JavaScript modules only
# through NODE_PATH when the machine's node is not Debian's own.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target filtresp_platform
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DFILTRESP_FONT_SOURCE=$(abspath $(BUILD))/platform/generated/font_data.cpp >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page on this machine only: open the address it prints.
serve: web
	node frontends/web/serve.mjs $(WEB_BUILD) $(PORT)

# The same program in a window of its own (SDL2), with the PC's monitor, keys and speaker.
run-window: build
	cd $(BUILD) && ./filtresp-window

# make deps has installed every tool the tests use, so here a skipped test fails (as under
# CI=true), save the few tests/support/test_main.cpp allows.
test: build web
	cd $(BUILD) && FILTRESP_NO_SKIPS=1 ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DFILTRESP_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && FILTRESP_NO_SKIPS=1 ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bench/run_all.sh $(BUILD)

# DESTDIR, when set, is put before PREFIX (staged installs, packaging).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package from the same install rules, in $(BUILD)/packages.
deb: build
	cd $(BUILD) && cpack -G DEB

# The tree's layout is .clang-format's; CI refuses a file that drifts from it.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# libFuzzer harnesses for every parser of outside input (fuzz/README.md), built with clang
# and ASan/UBSan, each run for FUZZ_SECONDS from its seed corpus; any fault fails.
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DFILTRESP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_DIR) $(WEB_BUILD) $(FUZZ_DIR)
