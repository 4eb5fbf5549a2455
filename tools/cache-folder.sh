# Sourced by the set-up: sets $cache, the folder outside git that keeps
# Debian's Pd source and the fetched font. VELMOOR_CACHE when set; else the
# user's cache folder; with no HOME (a service or a bare CI shell) the
# system's cache folder, which the root set-up may write. CMakeLists.txt
# picks the same folder.
if [ -n "${VELMOOR_CACHE:-}" ]; then
  cache=$VELMOOR_CACHE
elif [ -n "${HOME:-}" ]; then
  cache=$HOME/.cache/velmoor
else
  cache=/var/cache/velmoor
fi
