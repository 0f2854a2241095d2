# Pelorin: desktop host (src/), interface (ui/), backend service (server/).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= 2

.PHONY: bootstrap ui build run test bench format tidy clean
.DEFAULT_GOAL := build

bootstrap:
	@scripts/bootstrap

ui: bootstrap
	npm run build -w ui

# The host compiles the built interface into itself, so the interface comes first.
build: ui
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/run

test: build
	@scripts/test

bench: build
	@scripts/bench

# Rewrites every tracked C++ file in the repository's style (.clang-format).
format:
	git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' '*.cc' | xargs -0 clang-format -i

# clang-tidy over the C++ of src/ and server/ (.clang-tidy); minutes on two cores, so not in `make test`.
tidy: build
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/tidy

clean:
	rm -rf $(BUILD) ui/dist
