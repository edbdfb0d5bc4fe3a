"""What the tests of the window's own journal service share: its processes and files."""

import json
import os


def processes_running(program):
    """Process ids of the live processes whose program is `program`."""
    found = []
    target = os.path.realpath(program)
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.path.realpath(f"/proc/{name}/exe") != target:
                continue
            with open(f"/proc/{name}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] != "Z":
                    found.append(int(name))
        except OSError:
            pass
    return found


def parent_of(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return int(stat.read().rsplit(")", 1)[1].split()[1])


def service_record(env):
    """The port file that the window running the service keeps for the user's other windows."""
    path = os.path.join(env["XDG_RUNTIME_DIR"], "keldran", "service.json")
    try:
        with open(path) as record:
            return json.load(record)
    except (OSError, ValueError):
        return None


def journal_of(env):
    return os.path.join(env["XDG_DATA_HOME"], "keldran", "journal.db")
