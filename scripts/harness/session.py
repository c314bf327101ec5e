"""A desktop session of the tests' own for what assistive technology sees: a
clean environment under a home folder of the test, a D-Bus session bus, and
the accessibility bus (at-spi-bus-launcher, which brings up at-spi2-registryd)
with org.a11y.Status.IsEnabled switched on."""

import importlib.util
import os
import subprocess

from harness import Failure, find_tool, poll, skip

# What every session needs: (tool, Debian package).
TOOLS = (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("dbus-daemon", "dbus"),
         ("gdbus", "libglib2.0-bin"))

# Variables of the caller's own session that would lead the test's programs
# to the caller's buses, toolkits or folders.
FOREIGN = ("DBUS_", "AT_SPI_", "QT_", "XDG_", "SPEECHD_")


def require(tools=()):
    """Skips the test (exit status 77, one line) where something the session
    or the test's own tools need is missing; returns the accessibility bus's
    launcher."""
    for tool, package in TOOLS + tuple(tools):
        if not find_tool(tool):
            skip("%s is not installed (Debian package %s; see scripts/setup.sh)" % (tool, package))
    launcher = find_tool("/usr/libexec/at-spi-bus-launcher",
                         "/usr/lib/at-spi2-core/at-spi-bus-launcher", "at-spi-bus-launcher")
    if not launcher:
        skip("at-spi-bus-launcher is not installed (Debian package at-spi2-core)")
    for module, package in (("gi", "python3-gi"), ("pyatspi", "python3-pyatspi")):
        if importlib.util.find_spec(module) is None:
            skip("the Python module %s is missing (Debian package %s)" % (module, package))
    return launcher


def clean_environment(work, display):
    """Points this process's environment at a fresh home in work and at
    display, with nothing left of the caller's session; returns the home."""
    home = os.path.join(work, "home")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    for name in list(os.environ):
        if name.startswith(FOREIGN) or name == "NO_AT_BRIDGE":
            del os.environ[name]
    os.environ.update({
        "PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        # The launcher keeps IsEnabled in GSettings: in memory, not in dconf.
        "GSETTINGS_BACKEND": "memory",
        "DISPLAY": display,
    })
    return home


def gdbus(*args):
    return subprocess.run(["gdbus", "call", "--session", "--timeout", "10"] + list(args),
                          capture_output=True, text=True, timeout=30)


def start_session_bus(procs, work):
    """Starts a session bus; sets DBUS_SESSION_BUS_ADDRESS to it."""
    address_file = os.path.join(work, "bus-address")
    with open(address_file, "wb") as out:
        bus = procs.start("session-bus", ["dbus-daemon", "--session", "--nofork",
                                          "--address=unix:path=" + os.path.join(work, "bus"),
                                          "--print-address=1"], stdout=out)
    address = poll("the session bus", 30, lambda: open(address_file).read().strip(), alive=bus)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    return address


def start_accessibility_bus(procs, launcher_path):
    """Starts the accessibility bus on the session bus and switches it on."""
    bus = procs.start("at-spi-bus-launcher", [launcher_path, "--launch-immediately"])

    def address():
        out = gdbus("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                    "--method", "org.a11y.Bus.GetAddress")
        return out.returncode == 0 and "unix:" in out.stdout

    poll("the accessibility bus", 60, address, step=0.2, alive=bus)
    out = gdbus("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>")
    if out.returncode != 0:
        raise Failure("could not switch accessibility on: " + out.stderr)
