#!/bin/sh
# TEMPORARY STAND-IN (fleet test only, see standin.py): the package tarball as
# the fleet test rolls it out, while the package lacks pieces.
#   make_tarball.sh TARBALL_OR_TREE OUT
# Takes the package tarball, or the build's package tree while there is no
# tarball, and adds stand-ins for what the package does not hold yet:
# bin/preview; bin/rollback with the run record (setup wrapped, the real one
# as setup.real). Prints one line per stand-in used.
set -eu
here=$(dirname "$(readlink -f "$0")")
stage=$(mktemp -d)
if [ -d "$1" ]; then cp -a "$1/." "$stage/"; echo "stand-in: tarball (made from the package tree $1)"
else tar xzf "$1" -C "$stage"; fi
if [ ! -e "$stage/bin/preview" ]; then
  cp "$here/preview" "$here/standin.py" "$stage/bin/"; echo "stand-in: bin/preview"
fi
if [ ! -e "$stage/bin/rollback" ]; then
  mv "$stage/bin/setup" "$stage/bin/setup.real"
  cp "$here/setup" "$here/rollback" "$here/standin.py" "$stage/bin/"
  echo "stand-in: bin/rollback and the run record"
fi
chmod -R go-w "$stage"
tar czf "$2" --owner=0 --group=0 --numeric-owner -C "$stage" .
rm -rf "$stage"
