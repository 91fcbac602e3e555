#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing. The window
# tests run the program on a virtual X server (xvfb, xauth), read its pixels through Xlib
# (libx11-dev) and draw their texts in DejaVu; xdotool and imagemagick serve for poking at and
# looking at the window by hand.
set -euo pipefail
# clang-format: the layout check of the sources. python3-vtk9, python3-numpy and openfoam: the readers that the tests open the exchange files
# with (label "readers"). libcairo2-dev: the PDF printout; poppler-utils and xclip: the tests
# of the printout and of the clipboard.
packages=(g++ cmake make clang-format libgtest-dev libbenchmark-dev libgomp1 libwxgtk3.2-dev
          xvfb xauth libx11-dev fonts-dejavu-core xdotool imagemagick
          python3-vtk9 python3-numpy openfoam
          libcairo2-dev pkg-config poppler-utils xclip)
missing=()
for p in "${packages[@]}"; do
    # A package removed with its configuration kept is known to dpkg but not installed.
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q ' installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Installing packages needs root: run this as root, or install sudo first." >&2
            exit 1
        fi
        sudo_cmd="sudo"
    fi
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
