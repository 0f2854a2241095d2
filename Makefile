# Pelorin: desktop host (src/), interface (ui/), backend service (server/).
SHELL := /bin/bash
BUILD ?= build
JOBS ?= 2

.PHONY: bootstrap ui build run test bench package format tidy clean
.DEFAULT_GOAL := build

bootstrap:
	@scripts/bootstrap

# Skipped when ui/dist was built from the same inputs (scripts/build-ui).
ui: bootstrap
	@scripts/build-ui

# The host compiles the built interface into itself, so the interface comes first. The folder
# is configured once; after that the build itself re-runs CMake when a CMakeLists.txt changes.
build: ui
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/run

test: build
	@scripts/test

bench: build
	@scripts/bench

# The release package for Linux in $(BUILD)/package/ (archive, signature, latest.json), signed
# with the minisign secret key PELORIN_RELEASE_KEY, which never enters the repository. The program
# must have been configured with its public key (-DPELORIN_UPDATE_PUBKEY=…); the files are
# addressed at the folder of the primary update address.
PELORIN_RELEASE_KEY ?= $(HOME)/.minisign/minisign.key
cache_value = $$(sed -n 's/^$(1):[A-Z]*=//p' $(BUILD)/CMakeCache.txt)
package: build
	@scripts/package --program $(BUILD)/bin/pelorin --key "$(PELORIN_RELEASE_KEY)" \
	  --version "$$(node -p 'require("./ui/package.json").version')" \
	  --public-key "$(call cache_value,PELORIN_UPDATE_PUBKEY)" \
	  --base-url "$$(dirname "$(call cache_value,PELORIN_UPDATE_PRIMARY)")/" --out $(BUILD)/package

# Rewrites every tracked C++ file in the repository's style (.clang-format).
format:
	git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' '*.cc' | xargs -0 clang-format -i

# clang-tidy over the C++ of src/ and server/ (.clang-tidy); minutes on two cores, so not in `make test`.
tidy: build
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/tidy

clean:
	rm -rf $(BUILD) ui/dist
