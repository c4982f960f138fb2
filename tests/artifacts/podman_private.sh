# SPDX-License-Identifier: MIT
# shellcheck shell=sh disable=SC2154 # work: set by work_folder
# podman with everything of its own in a check's work folder ($work): storage, run-time state,
# settings; sourced by the checks that run it, after work_folder. runc, not crun: Debian 12's
# crun refuses hybrid cgroup hierarchies. No default ulimits: a container may not be given more
# open files than this process has.
podman_in_use=0

# Writes podman's settings into the work folder; podman_private then runs podman with them.
podman_private_setup() {
    cat >"$work/containers.conf" <<CONF
[containers]
default_ulimits = []
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "none"
tmp_dir = "$work/podman-tmp"
CONF
    cat >"$work/storage.conf" <<CONF
[storage]
driver = "vfs"
graphroot = "$work/storage"
runroot = "$work/run"
CONF
    podman_in_use=1
}
podman_private() {
    CONTAINERS_CONF="$work/containers.conf" CONTAINERS_STORAGE_CONF="$work/storage.conf" \
        podman "$@"
}

# For cleanup_first: podman's images and state removed, and nothing of its left mounted, or the
# folder could not go.
podman_private_cleanup() {
    [ "$podman_in_use" = 1 ] || return 0
    podman_private rmi --all --force >/dev/null 2>&1 || true
    podman_private system reset --force >/dev/null 2>&1 || true
    ! grep -F " $work/" /proc/self/mountinfo >&2 || { echo "podman left the above mounted" >&2; return 1; }
}
