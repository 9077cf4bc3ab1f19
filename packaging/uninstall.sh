#!/bin/sh
# Removes the menu entry and icon that install.sh registered for the current user. This
# folder stays, and so does the database with your notes: back up
# _internal/emr_local.db before you delete the folder yourself.
set -eu

here=$(cd "$(dirname "$0")" && pwd -P)
resources=$here
[ -d "$here/_internal" ] && resources=$here/_internal

data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *) data_home=$HOME/.local/share ;;
esac
applications=$data_home/applications
icons=$data_home/icons/hicolor

rm -f "$applications/caliora.desktop"
for size in 48 128 256; do
  rm -f "$icons/${size}x${size}/apps/caliora.png"
done
rm -f "$icons/scalable/apps/caliora.svg"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$applications" 2>/dev/null || true
fi

echo "Removed the Caliora menu entry. The database is still at $resources/emr_local.db."
