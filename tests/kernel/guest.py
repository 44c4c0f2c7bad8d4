#!/usr/bin/env python3
"""Boots the kernel tests' guest in QEMU (TCG) and runs one group of cases in it.

  guest.py WORK translated   QEMU's PS/2 keyboard on the 8042 port, handed to serio_raw; beside
                             it, the programs and qxctl on the QX model behind a userio port
                             (qxsim serve --userio)
  guest.py WORK direct       the same keyboard with the controller in its direct mode
                             (i8042.direct=1); beside it, the userio port and the line at the QX's
                             pace, and the QX behind a translating userio port

The serial console is the guest's shell and the programs' terminal; keys on QEMU's keyboard are
pressed through its monitor, and QEMU's trace shows every byte on the keyboard line and the
keyboard's LEDs. The guest's second serial port says when a program waits for a key. Each case
prints one line, ok or FAILED with what differed; the exit code is 0 when every case passed.
"""

import os
import re
import select
import socket
import subprocess
import sys
import time

KEYS = {" ": "spc", "\x1b": "esc"}
VERDICT_0 = "Your computer does not require an ACK from the keyboard."
QBOOT = "/usr/share/qemu/qboot.rom"


# Quiet, and without what TCG is slow at and no case needs: the crypto self-tests, the check of the
# kernel's page protections, and the start of subsystems that no case uses (IPv6, TCP's congestion
# control, the block tracer, the slab caches' sysfs, POSIX message queues, KSM, userfaultfd, disk
# quotas, and the kernel's certificates, without which serio_raw loads unverified, as userio does):
# a third of a second of each boot. No address randomisation: TCG keeps the code it translated under
# the address it ran at, so with every run of a program and its libraries at the same addresses the
# translations of the first serve every later one (qxsim starts again in 0.02 s, not 0.13). The
# devices' interrupts go to the first processor, where the commands on the console run (the
# guest's /init): QEMU's keyboard answers a byte within its handling of it, and so the interrupt
# comes, and the answer is read, before the program that wrote the byte goes on, as with one
# processor. Taken on the other, the answer may come only after the program, given up on it at a
# fast pace, has written its next byte, which drops it.
APPEND = ("console=ttyS0 loglevel=1 panic=-1 cryptomgr.notests rodata=off norandmaps irqaffinity=0 "
          "initcall_blacklist=crypto_kdf108_init,inet6_init,cubictcp_register,init_blk_tracer,"
          "slab_sysfs_init,init_mqueue_fs,ksm_init,userfaultfd_init,dquot_init,"
          "load_system_certificate_list")


class Guest:
    def __init__(self, work, mode):
        self.trace = os.path.join(work, f"trace-{mode}.log")
        monitor = os.path.join(work, f"monitor-{mode}.sock")
        keywaits = os.path.join(work, f"keywaits-{mode}.sock")
        for path in (self.trace, monitor, keywaits):
            if os.path.exists(path):
                os.unlink(path)
        # The guest's second serial port, on which it says when the program waits for a key.
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(keywaits)
        listener.listen(1)
        append = APPEND + (" i8042.direct=1" if mode == "direct" else "")
        # The board's own devices only, the 8042 among them. The BIOS sets the 8042 to translate;
        # qboot, which starts a kernel a few tenths of a second sooner, leaves it in direct mode,
        # which the direct guest's kernel sets anyway (QEMU's package has it). The memory holds the
        # initramfs twice over, packed and unpacked, with room to spare (the sanitizers' builds
        # make it some 80 MB), and no more: a larger one takes longer to set up. Three processors,
        # each a thread of QEMU's, for the cases side by side, whose time is mostly the guest's
        # processor: the first for the console's cases and the devices' interrupts, one for each
        # round of the userio cases beside them (userio-cases.sh). Each one more costs the boot
        # about a tenth of a second.
        initrd = os.path.join(work, "initrd")
        memory = 256 + 3 * (os.path.getsize(initrd) >> 20)
        command = ["qemu-system-x86_64", "-machine", "pc", "-accel", "tcg", "-m", str(memory),
                   "-smp", "3", "-nodefaults", "-nographic", "-no-reboot", "-nic", "none",
                   *(["-bios", QBOOT] if mode == "direct" and os.path.exists(QBOOT) else []),
                   "-kernel", os.path.join(work, "kernel"), "-initrd", initrd,
                   "-append", append, "-serial", "stdio",
                   "-chardev", f"socket,id=keywaits,path={keywaits}", "-serial", "chardev:keywaits",
                   "-monitor", f"unix:{monitor},server=on,wait=off", "-D", self.trace,
                   "-trace", "ps2_write_keyboard", "-trace", "pckbd_kbd_read_data",
                   "-trace", "ps2_set_ledstate"]
        self.log = open(os.path.join(work, f"serial-{mode}.log"), "w")
        self.qemu = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.log, bufsize=0)
        self.out = ""
        self.seen = 0
        self.monitor_path = monitor
        self.monitor = None
        # QEMU connects as it starts, before the guest prints anything; it may instead end at once.
        ready, _, _ = select.select([listener, self.qemu.stdout], [], [], 60)
        if listener not in ready:
            self.qemu.kill()
            raise EOFError("QEMU did not start")
        connection = listener.accept()[0]
        listener.close()
        connection.settimeout(60)
        self.keywaits = connection.makefile("rwb", buffering=0)

    def pump(self, timeout):
        ready, _, _ = select.select([self.qemu.stdout], [], [], max(0.0, timeout))
        if not ready:
            return
        data = os.read(self.qemu.stdout.fileno(), 65536)
        if not data:
            raise EOFError("QEMU ended")
        text = data.decode("latin-1").replace("\r", "")
        self.log.write(text)
        self.log.flush()
        self.out += text

    def expect(self, pattern, timeout):
        """The match of `pattern` in what came after the last match, or None on time-out."""
        deadline = time.time() + timeout
        regex = re.compile(pattern)
        while True:
            match = regex.search(self.out, self.seen)
            if match:
                self.seen = match.end()
                return match
            if time.time() > deadline:
                return None
            self.pump(min(0.2, deadline - time.time()))

    def type(self, text):
        self.qemu.stdin.write(text.encode("latin-1"))
        self.qemu.stdin.flush()

    def press(self, key):
        if self.monitor is None:
            self.monitor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.monitor.connect(self.monitor_path)
        self.monitor.send(f"sendkey {KEYS.get(key, key)}\n".encode())

    def waiting_for_key(self):
        """Whether the program in the guest came to wait for a key (within the guest's limit)."""
        try:
            self.keywaits.write(b"?\n")
            return self.keywaits.readline() == b"@@WAITING\n"
        except OSError:
            return False

    def trace_size(self):
        # QEMU writes each event out as it happens, before the guest goes on.
        return os.path.getsize(self.trace) if os.path.exists(self.trace) else 0

    def leds(self):
        """QEMU's keyboard LEDs as the PC last set them (ED and its operand)."""
        states = [args for event, args in self.trace_events(0, self.trace_size())
                  if event == "ps2_set_ledstate"]
        return int(states[-1].split("ledstate")[1]) if states else None

    def trace_events(self, begin, end):
        with open(self.trace, errors="replace") as f:
            f.seek(begin)
            text = f.read(end - begin)
        return re.findall(r"^(?:\d+@[\d.]+:)?(\w+) (.*)$", text, re.M)

    def stop(self):
        try:
            self.type("poweroff\n")
            self.qemu.wait(timeout=20)
        except Exception:
            self.qemu.kill()
            self.qemu.wait()
        self.log.close()


class Cases:
    def __init__(self, guest):
        self.guest = guest
        self.failed = 0

    def report(self, name, problems):
        print(f"{name}: " + ("ok" if not problems else "FAILED: " + "; ".join(problems)), flush=True)
        self.failed += bool(problems)

    def run(self, name, command, answers=(), rc=0, shows=(), timeout=120):
        """Runs `command` in the guest; `answers` are (prompt, key): once the prompt is shown, the
        key (or the one a function of the guest gives then) is pressed on QEMU's keyboard. Gives
        (problems, output)."""
        self.guest.type(f"\nrun {name} {command}\n")
        return self.outcome(name, command, answers, rc, shows, 30, timeout)

    def spawn(self, name, command):
        """Starts `command` in the guest in the background, with no terminal."""
        self.guest.type(f"\nspawn {name} {command}\n")

    def collect(self, name, timeout):
        """Waits for the command spawned as `name` to end. Gives (problems, output)."""
        self.guest.type(f"\ncollect {name}\n")
        return self.outcome(name, name, (), 0, (), timeout, timeout)

    def outcome(self, name, command, answers, rc, shows, begin_timeout, timeout):
        g = self.guest
        problems = []
        if not g.expect(rf"@@BEGIN {re.escape(name)}\n", begin_timeout):
            return [f"the guest did not start {command}"], ""
        start = g.seen
        for prompt, key in answers:
            if not g.expect(re.escape(prompt), timeout):
                problems.append(f"no prompt {prompt!r}")
                break
            if not g.waiting_for_key():
                problems.append(f"no wait for a key after {prompt!r}")
                break
            g.press(key(g) if callable(key) else key)
        end = g.expect(rf"\n@@END {re.escape(name)} rc=(\d+)\n", timeout)
        if not end:
            return problems + ["it did not end"], g.out[start:]
        output = g.out[start:end.start()]
        if int(end.group(1)) != rc:
            problems.append(f"exit code {end.group(1)}, not {rc}")
        problems += [f"no {text!r} in its output" for text in shows if text not in output]
        if problems:
            problems.append("output:\n" + output)
        return problems, output

    def bind(self, port, driver):
        self.guest.type(f"\nbind {port} {driver}\n")
        found = self.guest.expect(r"@@NODE (\S+)\n", 30)
        return found.group(1) if found else "none"


def leds_answer(wanted):
    """The honest user's answer to "are all the LEDs on (off)": y when QEMU's are as asked."""
    return lambda guest: "y" if guest.leds() == wanted else "n"


def i8042(cases, mode):
    port_type = "06" if mode == "translated" else "01"
    notice = f"on serio0 (i8042 KBD port), {mode} mode (id/type {port_type})"
    node = cases.bind("serio0", "serio_raw")
    cases.report(f"{mode}: serio_raw binds the keyboard port", [] if node != "none" else ["no node"])
    line = f"env QX_LINE={node}"

    problems, _ = cases.run(
        "linktest", f"{line} linktest",
        [("Press any key to continue.", " "), ("leds are on", leds_answer(7)),
         ("leds are off", leds_answer(0)), ("Press any key to end the test.", " ")],
        shows=[VERDICT_0, notice])
    cases.report(f"{mode}: linktest answered on QEMU's keyboard gives verdict 0", problems)

    # With no QX, each of memview's three reads waits out its answer limit, and each of mempoke's
    # bytes its ACK limit: at twenty times the pace (wire/limits.h), a twentieth of the time. The
    # keyboard answers nothing that could count as a reply or an ACK at any pace, and its FE comes
    # within QEMU's own handling of the byte, with no wait in between.
    paced = f"{line} QX_TEST_PACE=20"
    problems, _ = cases.run("memview", f"{paced} memview", [("Press any key to exit", "a")],
                            rc=1, shows=[notice])
    cases.report(f"{mode}: a key on QEMU's keyboard ends memview against a plain keyboard", problems)

    begin = cases.guest.trace_size()
    problems, _ = cases.run("mempoke", f"{paced} mempoke 29 50")
    events = cases.guest.trace_events(begin, cases.guest.trace_size())
    written = sum(1 for event, _ in events if event == "ps2_write_keyboard")
    answers = [int(args.strip(), 0) for event, args in events if event == "pckbd_kbd_read_data"]
    if written == 0 or answers.count(0xFE) != written:
        problems.append(f"{written} bytes to the keyboard, answers {' '.join(f'{a:02X}' for a in answers)}")
    cases.report(f"{mode}: each of mempoke's bytes is answered FE by the plain keyboard", problems)

    if mode != "translated":
        return
    problems, _ = cases.run(
        "override", f"{paced} QX_SERIO_TRANSLATED=0 mempoke 29 50",
        shows=["warning: QX_SERIO_TRANSLATED=0 asks for direct mode, but the kernel has serio0 "
               "(i8042 KBD port) in translated mode (id/type 06)"])
    cases.report("a mode variable that the kernel contradicts is warned about", problems)

    # serio_raw numbers its nodes anew at every bind. The list names the nodes of the userio sets'
    # ports too, which come and go beside this case.
    cases.bind("serio0", "atkbd")
    moved = cases.bind("serio0", "serio_raw")
    problems, output = cases.run("old-node", f"env QX_LINE={node} mempoke 29 50", rc=69)
    other = r"\S+ on serio\d+(?: \([^)]*\))?"
    if not re.search(rf"serio_raw's nodes are (?:{other}, )*{re.escape(moved)} on serio0 "
                     rf"\(i8042 KBD port\)(?:, {other})*: ", output):
        problems.append(f"{moved} is not named with its port, serio0 (i8042 KBD port), in: {output}")
    if moved == node:
        problems.append(f"the node did not move from {node}")
    cases.report("a node that moved is named with its port", problems)


# Each guest also runs sets of the userio cases, in the background from the start, while the 8042
# cases run on the console. The two modes of the 8042 need a boot each; the userio cases need
# neither, and a third boot would cost more than they do. The port set, whose new port the keyboard
# driver probes for half a second, starts last: the kernel takes new ports one at a time, and the
# others' would wait behind it.
USERIO_SETS = {"translated": ("programs",), "direct": ("port", "translating")}


def userio(cases, cases_set):
    start = cases.guest.seen
    problems, _ = cases.collect(f"userio_{cases_set}", timeout=400)
    output = cases.guest.out[start:]
    for info in re.findall(r"^@@INFO (.*)$", output, re.M):
        print(info)
    lines = re.findall(r"^@@CHECK (.*)$", output, re.M)
    for line in lines:
        name, _, result = line.partition(": ")
        cases.report(f"userio: {name}", [] if result == "ok" else [result])
    cases.report(f"userio: every case of the {cases_set} set ran",
                 problems if lines else problems + ["no case reported"])


def main():
    work, mode = sys.argv[1], sys.argv[2]
    skipped = os.path.join(work, "skipped")
    if os.path.exists(skipped):
        print(open(skipped).read().strip())
        return 77
    started = time.time()
    try:
        guest = Guest(work, mode)
    except EOFError as error:
        print(f"{mode}: {error}; see {os.path.join(work, f'serial-{mode}.log')}")
        return 1
    cases = Cases(guest)
    try:
        if not guest.expect(r"@@READY\n", 180):
            # The log's end is shown here too: a later run writes over the log.
            tail = "\n".join(guest.out.splitlines()[-20:])
            print(f"{mode}: the guest did not boot within 180 s; see {guest.log.name}, which ends:\n{tail}")
            return 1
        print(f"{mode}: booted in {time.time() - started:.0f} s", flush=True)
        for cases_set in reversed(USERIO_SETS[mode]):
            cases.spawn(f"userio_{cases_set}", f"sh /userio-cases.sh {cases_set}")
        i8042(cases, mode)
        for cases_set in USERIO_SETS[mode]:
            userio(cases, cases_set)
    except EOFError as error:
        print(f"{mode}: {error}; see {guest.log.name}")
        return 1
    finally:
        guest.stop()
    print(f"{mode}: {cases.failed} failed, {time.time() - started:.0f} s; serial log {guest.log.name}")
    return 1 if cases.failed else 0


if __name__ == "__main__":
    sys.exit(main())
