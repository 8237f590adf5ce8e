# Everything a fresh Debian 12 machine needs, in two commands: `make run` and `make test`.
BUILD     ?= build
ASAN_DIR  ?= build-asan
WEB_BUILD ?= build-web
PORT      ?= 8000
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local
# packages-run.txt: what building and running the programs needs (its run-window lines
# only for the window); packages.txt: what the tests, the web page and the fuzzers add.
RUN_PACKAGES    := $(shell sed -e '/run-window/d' -e 's/\#.*//' packages-run.txt)
WINDOW_PACKAGES := $(shell sed -n -e 's/\#.*run-window.*//p' packages-run.txt)
TEST_PACKAGES   := $(shell sed -e 's/\#.*//' packages.txt)

.PHONY: all deps deps-run deps-window deps-web configure build programs run run-window run-script web serve test sanitize bench format format-check install deb fuzz clean

all: build

# Installs the missing ones of the Debian packages $(1) when run as root, with apt-get's
# options $(2); otherwise prints the one line to run. A build configured before it
# installed anything is configured again, so CMake finds what is new.
define install_missing
@missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "installing:$$missing"; \
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $(2) $$missing >/dev/null || exit 1; \
    if [ -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) >/dev/null || exit 1; fi; \
  else \
    echo "missing Debian packages; run:"; echo "  sudo apt-get install -y $(2)$$missing"; exit 1; \
  fi; \
fi
endef

# make run needs only these, and not what they recommend (fonts, documentation, tools).
deps-run:
	$(call install_missing,$(RUN_PACKAGES),--no-install-recommends)

deps-window: deps-run
	$(call install_missing,$(WINDOW_PACKAGES),--no-install-recommends)

deps-web: deps-run
	$(call install_missing,emscripten,)

deps: deps-window
	$(call install_missing,$(TEST_PACKAGES),)

$(BUILD)/CMakeCache.txt: | deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps-run $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The executables and the graphics driver file, no tests.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target programs

# Runs $(1) with ARGS from the folder make was started in, so printouts (prn.pcl) stay
# beside the clone and outlive make clean; the driver file is found in the build folder.
# The program's exit status becomes make's where make allows it: 0 stays 0; a program
# ended by a signal (Ctrl-C on the form ends it as SIGINT) ends make by the same signal,
# without make's "Error 130" line; any other status is make's "Error N" (make exits 2).
define run_program
@status=0; $(1) $(ARGS) || status=$$?; \
if [ $$status -gt 128 ] && [ $$status -lt 160 ]; then kill -$$((status - 128)) $$PPID; exit 0; fi; \
exit $$status
endef

# Each run target builds the program it runs and the driver file, nothing more: the form
# comes up sooner on a small machine (make programs builds all four).
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target filtresp filtresp_graphics_driver_file
	$(call run_program,$(BUILD)/filtresp)

# The web page: the same program compiled to WebAssembly by Debian's emscripten, with the
# font tables of the native build. Debian's emscripten finds its JavaScript modules only
# through NODE_PATH when the machine's node is not Debian's own.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: configure deps-web
	cmake --build $(BUILD) -j $(JOBS) --target filtresp_platform
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DFILTRESP_FONT_SOURCE=$(abspath $(BUILD))/platform/generated/font_data.cpp >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page on this machine only: open the address it prints.
serve: web
	node frontends/web/serve.mjs $(WEB_BUILD) $(PORT)

# The same program in a window of its own (SDL2), with the PC's monitor, keys and speaker.
# SDL2 may have come since the build was configured without it: configured again then.
run-window: deps-window configure
	@[ -x $(BUILD)/filtresp-window ] || cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target filtresp-window filtresp_graphics_driver_file
	$(call run_program,$(BUILD)/filtresp-window)

# Every package of both lists, everything built (the tests required), every test. make
# deps has installed every tool the tests use, so here a skipped test fails (as under
# CI=true), save the few tests/support/test_main.cpp allows.
test: deps configure
	cmake -S . -B $(BUILD) -DFILTRESP_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) web
	cd $(BUILD) && FILTRESP_NO_SKIPS=1 ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DFILTRESP_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && FILTRESP_NO_SKIPS=1 ctest --output-on-failure -j $(JOBS)

bench: deps configure
	cmake -S . -B $(BUILD) -DFILTRESP_TESTS=ON >/dev/null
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
