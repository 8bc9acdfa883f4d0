# Front door. `make run` builds and starts Terminal; `make test` runs every test.
# Both install the Debian packages they need first.
.PHONY: run test build fuzz bench dist-windows package clean

JOBS := $(shell nproc)

# Only the programs: the tests (and GoogleTest) are built by `make test`.
build:
	scripts/install-deps.sh
	cmake -S . -B build/native >/dev/null
	cmake --build build/native -j $(JOBS) --target programs

run: build
	scripts/run.sh

test:
	scripts/test.sh

# make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 600
fuzz:
	scripts/install-deps.sh
	scripts/fuzz.sh $(FUZZ_SECONDS)

bench:
	scripts/install-deps.sh
	cmake -S . -B build/native -DQV_BENCH=ON >/dev/null
	cmake --build build/native -j $(JOBS)
	for b in build/native/bin/bench_*; do $$b; done

# Windows release: the MinGW-w64 build packed into dist/quorvane-i-windows-x64.zip.
dist-windows:
	scripts/install-deps.sh
	scripts/dist-windows.sh

# Debian package: a release build without tests, packed by CPack into build/package/*.deb.
package:
	scripts/install-deps.sh
	cmake -S . -B build/package -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

clean:
	rm -rf build dist
