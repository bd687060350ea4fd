#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, skipping the step when all is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev fonts-dejavu-core fontconfig xvfb xauth locales
  # The .gsz tests compare with streams and archives of independent encoders and readers; the
  # benchmark makes its streams with zlib.
  python3 zopfli unzip zlib1g-dev
  # The DXF reader tests write their drawings with an independent DXF writer.
  python3-ezdxf
  # PDF pages are read with MuPDF, linked statically with the libraries it uses.
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev libharfbuzz-dev
  libfreetype-dev
  # The PDF tests make pages with cairo, encrypt them with qpdf and compare with poppler's render.
  python3-cairo qpdf poppler-utils
  # Background drawings: TIFF pictures are read through the image-format plugins.
  qt6-image-formats-plugins
  # The picture tests read exported EMF and SVG files back with independent readers.
  emf2svg librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The engine's number formatting is tested under a comma-decimal locale.
ensure_comma_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "install-deps: could not build the de_DE.UTF-8 locale"
  fi
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  ensure_comma_locale
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
ensure_comma_locale
