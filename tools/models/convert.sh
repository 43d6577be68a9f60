#!/usr/bin/env bash
# Rebuilds content/models/*.glb from the freely licensed models in Debian's
# sweethome3d-furniture package (see content/models/README.md). Not part of
# the build: the converted files are committed. Installs what it needs
# (the catalogues, Python's imaging library) when they are missing.
#   bash tools/models/convert.sh [NAME...]
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(sweethome3d-furniture python3-pil)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "convert: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p content/models
# Debian's own Python, which carries the imaging library.
/usr/bin/python3 tools/models/convert.py content/models "$@"
