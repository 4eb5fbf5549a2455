# Sourced by the set-up and the build scripts: sets $cache, the folder
# outside git that keeps Debian's Pd source and the fetched font.
# VELMOOR_CACHE when set; else the user's own cache folder, so each user
# fetches into a folder of their own; with no HOME (a service or a bare CI
# shell) the system's cache folder, which the root set-up may write.
# CMakeLists.txt picks the same folder when cmake runs without the scripts.
if [ -n "${VELMOOR_CACHE:-}" ]; then
  cache=$VELMOOR_CACHE
elif [ -n "${HOME:-}" ]; then
  cache=$HOME/.cache/velmoor
else
  cache=/var/cache/velmoor
fi
