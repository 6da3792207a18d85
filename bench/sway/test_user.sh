# Sourced by the scripts under sway: sway refuses to run as root, so there
# sway and the programs run as an unprivileged user of our own (made once).
# Sets `user`, `as` (the command prefix that runs as that user, empty when
# not root) and `runtime` (a fresh XDG_RUNTIME_DIR for that user, mode 700;
# the caller removes it).
user=project1-test
as=()
if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
    as=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
fi
runtime=$(mktemp -d /tmp/project1-sway-XXXXXX)
[ "$(id -u)" -eq 0 ] && chown "$user": "$runtime"
chmod 700 "$runtime"
