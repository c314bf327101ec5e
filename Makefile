# make run           — install what is missing to build and run, build, start the quiz
# make test          — install what is missing to test too, build, run every test headless
#                      (every step, also after a failure; the last line names what failed)
# make bench         — install what is missing, build in Release, print the benchmark table
# make package       — build the Debian package into build-package/
# make package-check — install that package into a fresh Debian (debootstrap) and start it
# make windows       — cross-build the Windows program, its installer and a zip into build-windows/
#                      (the first time also a Windows Qt, cached in ~/.cache/kenmei: about 60 CPU-minutes, 35 minutes on 2 cores)
# make windows-test  — the above, then test them under Wine in Xvfb
# make web           — build the program for the browser into build-web/ (its site in build-web/site/)
# make web-serve     — the above, then serve the site on http://127.0.0.1:8080/
# make web-test      — the above, then play it in headless Chromium and run the quiz's tests there
# make web-bench     — the above build, then measure it in headless Chromium (download, map on screen, CPU, memory)

BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
WERROR    ?= OFF
SANITIZE  ?= OFF
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILDTYPE) -DKENMEI_WERROR=$(WERROR) -DKENMEI_SANITIZE=$(SANITIZE)

.PHONY: setup configure build run test bench package package-build package-check windows windows-test web web-serve web-test web-bench format clean

# What scripts/setup.sh installs: the packages of one role (run, test, package,
# package-check, windows). Each target below sets its own; prerequisites that
# set none inherit it.
ROLE ?= run

setup:
	@scripts/setup.sh $(ROLE)

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/kenmei

test: ROLE = test
# Every step runs, also after one has failed (CTest, then the browser step,
# which the sanitizer build leaves out); the last line names what failed.
test: build
	WERROR=$(WERROR) JOBS=$(JOBS) /usr/bin/python3 scripts/test_all.py $(BUILD) $(if $(filter ON,$(SANITIZE)),,build-web)

# Only the programs the benchmarks run are built; the driver prints the table.
bench: ROLE = test
bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKENMEI_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target kenmei_bench
	build-bench/bench/kenmei_bench

package: ROLE = package
package: package-build

# The package is built under the role of the target that asked for it (a
# prerequisite's own role would win over the one it inherits).
package-check: ROLE = package-check
package-check: package-build
	scripts/package_check.sh build-package/kenmei_*.deb

package-build: setup
	scripts/make_package.sh build-package

windows: ROLE = windows
windows: setup
	WERROR=$(WERROR) JOBS=$(JOBS) scripts/windows/build.sh build-windows

windows-test: ROLE = windows
windows-test: windows
	scripts/windows/test.sh build-windows

web: ROLE = web
web: setup
	WERROR=$(WERROR) JOBS=$(JOBS) scripts/web/build.sh build-web

web-serve: web
	/usr/bin/python3 scripts/web/serve.py build-web/site 8080

# WEB_BEFORE=SITE_DIR measures another build of the site in the same run.
web-bench: web
	/usr/bin/python3 bench/web_bench.py build-web/site $(if $(WEB_BEFORE),--before $(WEB_BEFORE))

web-test: ROLE = web
web-test: setup
	WERROR=$(WERROR) JOBS=$(JOBS) scripts/web/test.sh build-web

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-bench build-asan build-package build-windows build-web
