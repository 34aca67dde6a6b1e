# The two commands: `make run` and `make test`. Both install what is missing first.
JOBS     ?= $(shell nproc)
RELEASE  := build/release
TESTDIR  := build/test
GAMEDIR  := $(CURDIR)/build/game
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$(GAMEDIR)
	@cmake --build $(RELEASE) --target zelq -j $(JOBS)

run: build
	cd $(GAMEDIR) && ./zelq

test: deps
	@cmake -S . -B $(TESTDIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DBRISK_SANITIZE=ON
	@cmake --build $(TESTDIR) -j $(JOBS)
	cd $(TESTDIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$(GAMEDIR)
	@cmake --build $(RELEASE) -j $(JOBS)
	@for b in $(RELEASE)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Fuzzes each file reader for FUZZ_SECONDS (default 60) with libFuzzer.
fuzz:
	@tools/install-deps.sh fuzz
	tools/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
