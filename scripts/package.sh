#!/usr/bin/env bash
# Builds the Debian package build-pkg/nuv-ini_<version>-<revision>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Debian's build flags: the hardening lintian looks for (fortified functions, stack
# protector, read-only relocations bound at start) and no build paths in the program.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" \
      -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-pkg --parallel "$(nproc)"
# Only this build's package is left behind, whatever version an earlier build had.
rm -f build-pkg/nuv-ini_*.deb
(cd build-pkg && cpack -G DEB)
