# The two commands: `make run` and `make test`. Both install what is missing first.
JOBS     ?= $(shell nproc)
RELEASE  := build/release
TESTDIR  := build/test
GAMEDIR  := $(CURDIR)/build/game
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")

.PHONY: all deps build run test test-release bench soak record-demo save-kills damage-sweep fuzz clean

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

# The whole suite in the Release build (`make test` runs it in the sanitizer
# build, as CI does): every test passes in both.
test-release: deps
	@cmake -S . -B $(RELEASE) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DBRISK_GAME_DIR=$(GAMEDIR)
	@cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS) --timeout 600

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

# Kills the game SAVE_KILLS times (default 200) at random moments while it
# saves through Menu, in the test build, and checks each time that the saved
# game and its script state read back whole and of one save (`make test` runs
# 10 of them).
SAVE_KILLS ?= 200
save-kills: deps
	@cmake -S . -B $(TESTDIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DBRISK_SANITIZE=ON
	@cmake --build $(TESTDIR) --target game_app_tests -j $(JOBS)
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZELQ_KILLS=$(SAVE_KILLS) $(TESTDIR)/game/game_app_tests \
	  --gtest_filter=SavedFilesTest.KilledWhileSavingThroughMenuLeavesAWholePair

# Loads every one-byte change of the saved game written before files had a
# header (two changes a byte), in the test build, and plays each one that
# loads (`make test` takes every 397th byte).
damage-sweep: deps
	@cmake -S . -B $(TESTDIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DBRISK_SANITIZE=ON
	@cmake --build $(TESTDIR) --target game_app_tests -j $(JOBS)
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ZELQ_SWEEP_STRIDE=1 ZELQ_SWEEP_JOBS=$(JOBS) \
	  $(TESTDIR)/game/game_app_tests --gtest_filter='SavedGameSweepTest.*'

# Fuzzes each file reader for FUZZ_SECONDS (default 60) with libFuzzer.
fuzz:
	@tools/install-deps.sh fuzz
	tools/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
