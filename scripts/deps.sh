#!/usr/bin/env bash
# Installs the Debian 12 packages that Orbrail needs, and only those that are missing. Uses
# sudo when not run as root.
#   scripts/deps.sh play   what building and running the game needs
#   scripts/deps.sh        that and the test, benchmark and fuzzing tools as well
set -euo pipefail

play_packages=(
    cmake ninja-build g++ pkg-config        # build tools
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev  # window, images, fonts, audio
    libfontconfig-dev fonts-dejavu-core     # finding the system font
    libssl-dev                              # cipher of the saved game
    libsqlite3-dev                          # preference store
    libcurl4-openssl-dev                    # web requests
    libpng-dev libjpeg-dev                  # decoding downloaded pictures
    nlohmann-json3-dev libglm-dev libcli11-dev libtweeny-dev  # JSON, vector math, command line, easing
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
    libcpp-httplib-dev                      # local web server of the online services' tests
    lld                                     # faster linking (the default linker otherwise)
    clang libclang-rt-14-dev                # the fuzz targets (libFuzzer, sanitizers)
    xvfb                                    # window tests without a screen
    xdotool                                 # keys pressed in the window (tools/hostile_window.sh)
)

case "${1:-all}" in
    play) packages=("${play_packages[@]}") ;;
    all) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: scripts/deps.sh [play]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#packages[@]} packages are installed"
    exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
