#!/bin/sh
# Registers this Caliora folder for the current user: a menu entry that starts the
# caliora executable in this folder, and its icon, under the user's own data folder
# (~/.local/share). Run it again after moving the folder. It never touches the database.
set -eu

here=$(cd "$(dirname "$0")" && pwd -P)
# The program reads its resources from "_internal" when that folder exists, else from
# its own folder; the desktop entry and icons lie with them.
resources=$here
[ -d "$here/_internal" ] && resources=$here/_internal

data_home=${XDG_DATA_HOME:-}
case $data_home in
  /*) ;;
  *) data_home=$HOME/.local/share ;; # unset or relative: the default applies
esac
applications=$data_home/applications
icons=$data_home/icons/hicolor

case $here in
  *'
'*) echo "install.sh: a menu entry cannot name a folder whose name holds a line break: $here" >&2
      exit 1 ;;
esac

# Exec takes a quoted argument: \ " ` $ are escaped inside the quotes, then every \ is
# doubled once more as the file format asks, and % is doubled so it is no field code.
exec_line=$(printf '"%s"\n' "$(printf '%s' "$here/caliora" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')")

mkdir -p "$applications"
entry=$applications/caliora.desktop
# Written beside the entry and renamed, so a menu never reads half a file.
sed -e "s|@EXEC@|$(printf '%s' "$exec_line" | sed -e 's/[\\&|]/\\&/g')|" \
  "$resources/share/applications/caliora.desktop.in" > "$entry.new"
mv -f "$entry.new" "$entry"

for size in 48 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  cp -f "$resources/share/icons/hicolor/${size}x${size}/apps/caliora.png" "$icons/${size}x${size}/apps/caliora.png"
done
mkdir -p "$icons/scalable/apps"
cp -f "$resources/share/icons/hicolor/scalable/apps/caliora.svg" "$icons/scalable/apps/caliora.svg"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$applications" 2>/dev/null || true
fi

echo "Registered Caliora for $(id -un): $entry"
echo "It starts $here/caliora; the database with your notes is $resources/emr_local.db."
