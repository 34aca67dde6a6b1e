# The two commands: `make run` and `make test`. Both install what is missing first.
JOBS     ?= $(shell nproc)
RELEASE  := build/release
TESTDIR  := build/test
GAMEDIR  := $(CURDIR)/build/game
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

.PHONY: all deps build run test bench soak record-demo fuzz clean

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

# Replays the shipped demo in a loop for SOAK_MINUTES (default 30) in the
# Release build, with the start-up figures first (SOAK_MINUTES=0: those only).
SOAK_MINUTES ?= 30
soak: deps
	@cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$(GAMEDIR)
	@cmake --build $(RELEASE) --target soak_demo -j $(JOBS)
	$(RELEASE)/bench/soak_demo $(SOAK_MINUTES)

# Records the shipped demo again with the route bot in the test build (its
# frame hashes are of that build's drawing): any change of the content or of
# what the game draws needs it.
record-demo: deps
	@cmake -S . -B $(TESTDIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DBRISK_SANITIZE=ON
	@cmake --build $(TESTDIR) --target zelq_record_demo -j $(JOBS)
	$(TESTDIR)/game/zelq_record_demo game/app/tests/demo

# Fuzzes each file reader for FUZZ_SECONDS (default 60) with libFuzzer.
fuzz:
	@tools/install-deps.sh fuzz
	tools/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
