# What wakes the application while it idles: a gdb script that the idle probe attaches to the
# running application (OrvelIdleProbe --wake-sources S). For S seconds it counts, per thread:
#   - every scheduler task that runs (QtScheduler's timer or a zero delay), by the function its
#     work was made in;
#   - every work posted to the interface thread (QtScheduler::post: background results, bus
#     answers), by the same;
#   - every timer, socket and cross-thread event Qt delivers, by receiver and its parent's class
#     (the scheduler's timer is a socket notifier owned by the application object);
#   - every job started on a pool (QThreadPool::start with a function), by what it runs;
#   - every message sent or call made on a bus connection, and every cross-thread call posted,
#     by the application's function that made it.
# and prints the tallies per second. The breakpoints slow the application while they run, so the
# probe attaches only after the measured idle period. Not a test.
#
#   gdb -p PID -batch -ex "python seconds = 30" -x IdleWakeSources.py

import collections
import os
import re
import signal
import subprocess
import threading
import time

import gdb

try:
    seconds  # noqa: F821 (set with -ex "python seconds = N")
except NameError:
    seconds = 30

counts = collections.Counter()
pointer = gdb.lookup_type("long").pointer()
# QEvent types worth naming; the rest are counted by number.
event_names = {1: "Timer", 43: "MetaCall", 50: "SockAct", 52: "DeferredDelete", 76: "UpdateLater",
               77: "UpdateRequest", 12: "Paint", 71: "DynamicPropertyChange"}


def read_pointer(address):
    return int(gdb.parse_and_eval("*(long*)%d" % address))


def symbol(address):
    text = gdb.execute("info symbol %d" % address, to_string=True).strip()
    if text.startswith("No symbol"):
        return "0x%x" % address
    text = re.sub(r" \+ \d+ in section .*$", "", text)
    text = re.sub(r" in section .*$", "", text)
    return text


def short(name):
    # The function a lambda was made in is what names a task; template noise goes.
    name = name.replace("std::_Function_handler<void (), ", "")
    name = re.sub(r">::_M_invoke\(std::_Any_data const&\)$", "", name)
    name = re.sub(r"::\{lambda\([^)]*\)#\d+\}", "·λ", name)
    name = re.sub(r"\(anonymous namespace\)::", "", name)
    name = re.sub(r"std::shared_ptr<[^<>]*>", "shared_ptr", name)
    return name[:220]


def thread_name():
    thread = gdb.selected_thread()
    return "%d %s" % (thread.ptid[1], thread.name or "?")


class Counted(gdb.Breakpoint):
    def __init__(self, spec, describe):
        super().__init__(spec, internal=True)
        self.silent = True
        self.describe = describe

    def stop(self):
        try:
            key = self.describe()
        except gdb.error as error:
            key = "unreadable (%s)" % error
        if key:
            counts[(thread_name(), key)] += 1
        return False


def scheduled_task():
    # runFinished(const std::shared_ptr<TaskState>&): the state's work is a std::function at
    # offset 0, its invoker 24 bytes in.
    state = read_pointer(int(gdb.parse_and_eval("$rdi")))
    return "task " + short(symbol(read_pointer(state + 24)))


def posted_work():
    # QFunctorSlotObject<post's lambda>::impl(which, this, ...): the lambda (a std::function)
    # follows the 16-byte slot object header; only a call (which == 1) counts.
    if int(gdb.parse_and_eval("$rdi")) != 1:
        return None
    slot = int(gdb.parse_and_eval("$rsi"))
    return "posted " + short(symbol(read_pointer(slot + 16 + 24)))


def class_of(address):
    return re.sub(r"^vtable for ", "", symbol(read_pointer(address))).replace(" + 16", "")


def delivered_event():
    receiver = int(gdb.parse_and_eval("$rdi"))
    event = int(gdb.parse_and_eval("$rsi"))
    kind = int(gdb.parse_and_eval("*(unsigned short*)%d" % (event + 8)))
    if kind not in (1, 43, 50):
        return None
    name = class_of(receiver)
    # QObject: vptr, d_ptr; QObjectData: vptr, q_ptr, parent.
    parent = read_pointer(read_pointer(receiver + 8) + 16)
    owner = class_of(parent) if parent else "no parent"
    if kind == 50:
        # No call into the application from here: it would end the stop early.
        if owner == "QApplication":
            # QtScheduler's timerfd: the same wake-up as the tasks it runs, not a socket of its own.
            return "event SockAct to 0x%x (parent QApplication: the scheduler's timer)" % receiver
        return "event SockAct to 0x%x (parent %s)" % (receiver, owner)
    return "event %s to %s (parent %s)" % (event_names.get(kind, kind), name, owner)


def posted_event():
    # Who posts a cross-thread call, and to what: the bus thread's sends, background results.
    event = int(gdb.parse_and_eval("$rsi"))
    kind = int(gdb.parse_and_eval("*(unsigned short*)%d" % (event + 8)))
    if kind != 43:
        return None
    return "post MetaCall to %s from %s" % (class_of(int(gdb.parse_and_eval("$rdi"))),
                                            first_own_frame())


def pool_start():
    # QThreadPool::start(std::function<void()>, int): the function by address, its invoker 24
    # bytes in.
    function = int(gdb.parse_and_eval("$rsi"))
    return "pool job " + short(symbol(read_pointer(function + 24)))


def first_own_frame():
    # The innermost function of the application's own that led here.
    frame = gdb.newest_frame().older()
    while frame is not None:
        name = frame.name() or ""
        if name.startswith("orvel::") and "BackgroundRunner" not in name:
            return short(name)
        frame = frame.older()
    return "(no frame of the application)"


def bus_message(kind):
    return lambda: "bus %s from %s" % (kind, first_own_frame())


breakpoints = [
    Counted("orvel::(anonymous namespace)::runFinished", scheduled_task),
    Counted("QCoreApplication::notifyInternal2", delivered_event),
    Counted("QThreadPool::start(std::function<void ()>, int)", pool_start),
]


def exported_addresses(library, names):
    # Addresses of exported functions of a loaded library, from its dynamic symbols and its
    # load address: a breakpoint by name would make gdb read the whole program's debug data.
    pid = gdb.selected_inferior().pid
    base = None
    path = None
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split()
            if len(fields) >= 6 and library in fields[5] and int(fields[2], 16) == 0:
                base = int(fields[0].split("-")[0], 16)
                path = fields[5]
                break
    if base is None:
        return {}
    listing = subprocess.run(["nm", "-D", "--defined-only", "-C", path], capture_output=True,
                             text=True).stdout
    found = {}
    for line in listing.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[2].split("@")[0] in names:
            found[parts[2].split("@")[0]] = base + int(parts[0], 16)
    return found


bus_functions = [
    "QDBusConnection::call(QDBusMessage const&, QDBus::CallMode, int) const",
    "QDBusConnection::send(QDBusMessage const&) const",
    "QDBusConnection::asyncCall(QDBusMessage const&, int) const",
    "QDBusConnection::callWithCallback(QDBusMessage const&, QObject*, char const*, char const*, "
    "int) const",
    "QDBusAbstractInterface::callWithArgumentList(QDBus::CallMode, QString const&, "
    "QList<QVariant> const&)",
    "QDBusAbstractInterface::asyncCallWithArgumentList(QString const&, QList<QVariant> const&)",
]
for function, address in exported_addresses(
        "libQt6Core", {"QCoreApplication::postEvent(QObject*, QEvent*, int)"}).items():
    breakpoints.append(Counted("*%d" % address, posted_event))
for function, address in exported_addresses("libQt6DBus", set(bus_functions)).items():
    breakpoints.append(Counted("*%d" % address, bus_message(function.split("(")[0])))


def interrupt_later(pid):
    time.sleep(seconds)
    # gdb stops the application on the signal and keeps it from the application.
    os.kill(pid, signal.SIGINT)


gdb.execute("set confirm off")
gdb.execute("handle SIGINT stop nopass")
threading.Thread(target=interrupt_later, args=(gdb.selected_inferior().pid,), daemon=True).start()
started = time.monotonic()
while True:
    # A stop other than the closing signal (a thread ending under the selected one) resumes.
    try:
        gdb.execute("continue", to_string=True)
    except gdb.error as error:
        print("idle wake sources: %s" % error)
        break
    if time.monotonic() - started >= seconds:
        break
elapsed = time.monotonic() - started
print("wake sources over %.1f s (per second, by thread):" % elapsed)
for (thread, key), count in sorted(counts.items(), key=lambda item: (item[0][0], -item[1])):
    print("  %6.3f/s  %-28s %s" % (count / elapsed, thread, key))
for breakpoint in breakpoints:
    breakpoint.delete()
gdb.execute("detach")
