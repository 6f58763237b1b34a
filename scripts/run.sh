#!/usr/bin/env bash
# Starts the program; with no parallel port on this machine the simulated pager stands on LPT1.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${RV417K_LPT1+x}" ] && [ ! -e /dev/parport0 ]; then
  export RV417K_LPT1="sim:build/demo-pager.eeprom"
fi
exec ./build/rv417k "$@"
