# Pelorin: desktop host (src/), interface (ui/), backend service (server/).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= 2

.PHONY: all bootstrap build ui native run test test-native test-ui test-e2e bench clean

all: build

bootstrap:
	@scripts/bootstrap

ui: bootstrap
	npm run build -w ui

native: ui
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

build: native

run: build
	@scripts/run

test: build
	@scripts/test

bench: build
	@scripts/bench

clean:
	rm -rf $(BUILD) ui/dist
