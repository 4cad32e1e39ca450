# Entry points of the project. Every target installs what it needs first.
BUILD ?= build
WIN_BUILD ?= $(BUILD)-win
ARGS ?=

.PHONY: deps build run test package bench fuzz-long screenshot clean windows

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

# make run ARGS="cancion.mp3 carpeta/ lista.m3u"
run: build
	$(BUILD)/orvane-media-player $(ARGS)

# The Windows program, cross-built into $(WIN_BUILD): orvane-media-player.exe
windows: deps
	scripts/build-windows.sh $(WIN_BUILD)

test:
	BUILD=$(BUILD) scripts/run-tests.sh

# The Debian package: $(BUILD)/orvane-media-player_<version>_<arch>.deb
package: build
	cmake --build $(BUILD) --target package

bench: build
	scripts/run-bench.sh $(BUILD)

fuzz-long: deps
	scripts/fuzz.sh long

screenshot: build
	scripts/screenshot.sh $(BUILD) docs/screenshot.png

clean:
	rm -rf $(BUILD) $(WIN_BUILD)
