#!/usr/bin/env bash
# Installs what is missing, makes an optimised build of the three programs in build-package/
# (no tests, no benchmarks) and packs it into a Debian package there:
#   build-package/velmora_<version>_<arch>.deb
# Install that with: sudo apt-get install ./build-package/velmora_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
ninja -C build-package
(cd build-package && cpack -G DEB)
ls -1 build-package/*.deb
