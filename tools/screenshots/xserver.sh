# Sourced by the screenshot checks: starts a private X server of the given
# size and exports DISPLAY. The caller keeps $xpid to stop it.
#
#   start_xserver NAME WIDTHxHEIGHT WORKDIR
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
