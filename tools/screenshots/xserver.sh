# Sourced by the screenshot checks: a private X server of the given size,
# and the clean-up of the server, the game ($gpid) and the work folder
# ($work) when the script ends.
#
#   stop_on_exit
#   start_xserver NAME WIDTHxHEIGHT WORKDIR   (exports DISPLAY)
#
# The server picks a free display number itself: other programs may be
# starting servers of their own at the same time. It never resets: by
# default Xvfb resets when its last client leaves, and SDL probes the
# display by opening and closing it just before opening it for good, so
# the game's real connection could meet a server in the middle of a reset.
start_xserver() {
  local name=$1 size=$2 work=$3
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || { echo "$name: Xvfb did not start" >&2; exit 2; }
    sleep 0.1
  done
  export DISPLAY=:$(head -n 1 "$work/display")
  xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "$name: Xvfb $DISPLAY does not answer" >&2; exit 2; }
}

xpid=""
gpid=""
cleanup() {
  set +e
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
  return 0
}
stop_on_exit() {
  trap cleanup EXIT
}
