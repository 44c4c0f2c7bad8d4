#!/usr/bin/env bash
# prepare.sh WORK BIN COMMAND...: the guest for the kernel tests, in the folder WORK: Debian's
# packaged kernel (linux-image-amd64), serio_raw from its modules, userio.ko built out of tree from
# the same kernel's source and headers (Debian does not build it), busybox-static, and the commands
# named (the programs and qxsim) from BIN with the shared libraries they need. Exit 77 (ctest's
# skip) with a message when a package is missing. Nothing is redone while nothing the guest is made
# of has changed.
set -euo pipefail
mkdir -p "$1"
work=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
shift 2
commands=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# The reason is kept for the tests that need the guest (guest.py), which then skip too.
skip() {
  echo "kernel tests skipped: $*" | tee "$work/skipped" >&2
  rm -f "$work/stamp"
  exit 77
}
rm -f "$work/skipped"

command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (apt-get install qemu-system-x86)"
[ -x /bin/busybox ] ||
  skip "no static /bin/busybox (apt-get install busybox-static)"
command -v cpio >/dev/null || skip "no cpio (apt-get install cpio)"

# The newest packaged kernel with the drivers the tests need, and its headers and source.
release=""
for image in $(ls -v /boot/vmlinuz-*-amd64 2>/dev/null | tac); do
  r=${image#/boot/vmlinuz-}
  series=$(echo "$r" | cut -d. -f1,2)
  # The i8042 driver and atkbd built in, serio_raw a module (a cloud kernel has no 8042).
  if [ -r "$image" ] && grep -q '^CONFIG_SERIO_I8042=y' "/boot/config-$r" 2>/dev/null &&
    grep -q '^CONFIG_KEYBOARD_ATKBD=y' "/boot/config-$r" && grep -q '^CONFIG_SERIO_RAW=m' "/boot/config-$r" &&
    [ -f "/usr/src/linux-headers-$r/Makefile" ] && [ -f "/usr/src/linux-source-$series.tar.xz" ]; then
    release=$r
    break
  fi
done
[ -n "$release" ] || skip "no Debian kernel with its headers and source (apt-get install linux-image-amd64 linux-headers-amd64 linux-source)"
series=$(echo "$release" | cut -d. -f1,2)
serio_raw=$(find "/lib/modules/$release/kernel/drivers/input/serio" -name 'serio_raw.ko*' | head -1)
[ -n "$serio_raw" ] || skip "the kernel $release has no serio_raw module"

chmod 700 "$work"

scripts=("$here/guest-init.sh" "$here/guest-wait.sh" "$here/userio-cases.sh")

# What the guest is made of: when none of it has changed since the last guest was packed, that
# guest is still the one to boot. The libraries are those the commands needed then: a command
# that needs others has changed too.
stamp() {
  echo "$release ${commands[*]}"
  stat -L -c '%n %s %Y' "/boot/vmlinuz-$release" "$serio_raw" /bin/busybox "$0" "${scripts[@]}" \
    "${commands[@]/#/$bin/}" "$@"
}
libs=()
[ -f "$work/libraries" ] && mapfile -t libs <"$work/libraries"
if [ -f "$work/initrd" ] && [ -f "$work/kernel" ] &&
  [ "$(stamp "${libs[@]}" 2>&1)" = "$(cat "$work/stamp" 2>/dev/null)" ]; then
  echo "guest: kernel $release, unchanged"
  exit 0
fi
rm -f "$work/stamp" "$work/initrd"

# The kernel to boot: the ELF inside the compressed image where QEMU can start it directly (PVH),
# as under TCG unpacking the image takes the emulated processor some seconds at every boot; the
# image itself otherwise.
vmlinux=$work/vmlinux-$release
if [ ! -f "$vmlinux" ] && grep -q '^CONFIG_PVH=y' "/boot/config-$release"; then
  offset=$(LC_ALL=C grep -obUaPm1 '\xfd7zXZ\x00' "/boot/vmlinuz-$release" | cut -d: -f1 || true)
  if [ -n "$offset" ]; then
    tail -c +$((offset + 1)) "/boot/vmlinuz-$release" | xz -dcq --single-stream >"$vmlinux.part" 2>/dev/null || true
    if [ "$(head -c4 "$vmlinux.part" | od -An -tx1 | tr -d ' ')" = 7f454c46 ]; then
      mv "$vmlinux.part" "$vmlinux"
    fi
  fi
  rm -f "$vmlinux.part"
fi
rm -f "$work/kernel"
if [ -f "$vmlinux" ]; then
  ln -s "$(basename "$vmlinux")" "$work/kernel"
else
  cp "/boot/vmlinuz-$release" "$work/kernel"
fi

# userio.ko, built once per kernel release. Its one source file lies some way into the source's
# archive: the archive is unpacked on every processor (its blocks allow that), and only so far.
module_dir=$work/userio-$release
if [ ! -f "$module_dir/userio.ko" ]; then
  rm -rf "$module_dir" && mkdir -p "$module_dir"
  tar -I 'xz -T0' -xf "/usr/src/linux-source-$series.tar.xz" -C "$module_dir" --strip-components=4 \
    --occurrence=1 --wildcards "*/drivers/input/serio/userio.c"
  echo 'obj-m := userio.o' >"$module_dir/Kbuild"
  make -s -C "/usr/src/linux-headers-$release" M="$module_dir" modules >"$module_dir/build.log" 2>&1 ||
    { cat "$module_dir/build.log" >&2; echo "prepare.sh: building userio.ko failed" >&2; exit 1; }
fi

root=$work/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc,qx,lib/modules}
chmod 1777 "$root/tmp"
cp /bin/busybox "$root/bin/busybox"
cp "${scripts[0]}" "$root/init"
cp "${scripts[@]:1}" "$root/"
chmod 755 "$root/init"
unpack() {
  case "$1" in
    *.xz) xz -dc "$1" >"$2" ;;
    *.zst) zstd -qdc "$1" >"$2" ;;
    *) cp "$1" "$2" ;;
  esac
}
unpack "$serio_raw" "$root/lib/modules/serio_raw.ko"
strip --strip-debug -o "$root/lib/modules/userio.ko" "$module_dir/userio.ko"

for command in "${commands[@]}"; do
  strip -o "$root/qx/$command" "$bin/$command"
done
mapfile -t libs < <(for command in "${commands[@]}"; do ldd "$bin/$command" | grep -o '/[^ ]*'; done | sort -u)
for lib in "${libs[@]}"; do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done
printf 'root:x:0:0:root:/tmp:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\n' >"$root/etc/group"
# Not compressed: the guest's one processor would unpack it at every boot.
(cd "$root" && find . | cpio -o -H newc --quiet) >"$work/initrd"
printf '%s\n' "${libs[@]}" >"$work/libraries"
stamp "${libs[@]}" >"$work/stamp"
echo "guest: kernel $release$([ -f "$vmlinux" ] && echo " (its ELF, started directly)"), initramfs $(du -h "$work/initrd" | cut -f1)"
