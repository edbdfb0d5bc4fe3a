"""Recording, closing and deleting a trade in the real desktop window, driven by WebKitWebDriver.

WebKit's own date-time inputs and confirmation dialog are what this road is about: the times
typed into them must reach the service as the moments the trader meant, in the window's zone.

Usage: window_trades_test.py DESKTOP_BINARY SERVER_BINARY
"""

import json
import shutil
import sys
import tempfile
import time
import unittest

from desktop_support import RECORD_SHOWN, isolated_env, shown, wait_until
from journal_service import JournalService
from webdriver import Driver, Session, WebDriverError

BINARY = ""
SERVER = ""
# Nine hours east of UTC all year, so a local time can never pass for a UTC one.
ZONE = "Asia/Tokyo"
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"
RIGHT_KEY = "\ue014"

# The visible control inside `scope` (a CSS selector) whose aria-label, label or text is `name`.
FIND_CONTROL = """
return ((scope, name) => {
  const root = scope ? document.querySelector(scope) : document;
  if (!root) return null;
  for (const control of root.querySelectorAll('button, input, select, textarea')) {
    const label = control.labels && control.labels[0] ? control.labels[0].innerText.trim() : '';
    const names = [control.getAttribute('aria-label'), label, control.textContent.trim()];
    if (names.includes(name) && control.offsetParent !== null) return control;
  }
  return null;
})(%s, %s);
"""


class WindowTradesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-trades-")
        self.env = isolated_env(self.root)
        self.env["LANGUAGE"] = "en_US"
        self.env["TZ"] = ZONE
        self.service = JournalService(SERVER, self.root)
        tokens = self.service.register("trades@example.com", "Window", timezone=ZONE)
        self.token = tokens["access_token"]
        self.env["KELDRAN_API_URL"] = self.service.api
        self.driver = Driver(self.env)
        self.app = Session(self.driver, BINARY, ["--automation"])
        self.app.open_signed_in(tokens, "/trades")
        self.wait_text("No trades yet")
        self.app.script(RECORD_SHOWN)

    def tearDown(self):
        self.app.end()
        self.service.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def wait_text(self, text):
        self.app.wait_for(shown(text), what=repr(text))

    def control(self, name, scope=None):
        found = self.app.wait_for(FIND_CONTROL % (json.dumps(scope), json.dumps(name)), what=f"the control {name!r}")
        return found[ELEMENT_KEY]

    def press(self, name, scope=None):
        # A screen that reloads after a change may redraw the control between finding and
        # clicking it; the trader would simply press the redrawn one.
        for attempt in range(5):
            try:
                self.app.call("POST", f"/element/{self.control(name, scope)}/click", {})
                return
            except WebDriverError as error:
                if "stale element reference" not in str(error) or attempt == 4:
                    raise
                time.sleep(0.2)

    def type_into(self, name, text, scope=None):
        element = self.control(name, scope)
        self.app.call("POST", f"/element/{element}/clear", {})
        self.app.call("POST", f"/element/{element}/value", {"text": text})

    def type_time(self, element, year, month, day, hour, minute):
        """Types a date and time into WebKit's date-time input as a keyboard user does: the
        fields in the order an English (US) window shows them, moving on with the Right key."""
        fields = [
            f"{month:02d}",
            f"{day:02d}",
            f"{year:04d}",
            f"{hour % 12 or 12:02d}",
            f"{minute:02d}",
            "A" if hour < 12 else "P",
        ]
        self.app.call("POST", f"/element/{element}/value", {"text": RIGHT_KEY.join(fields)})

    def value_of(self, element):
        return self.app.script("return arguments[0].value;", {ELEMENT_KEY: element})

    def stored(self, path):
        return self.service.call("GET", path, token=self.token)

    def test_records_closes_and_deletes_a_trade_with_times_typed_in_local_time(self):
        self.press("New Trade")
        self.press("Next", "[role=dialog]")
        entry = "[role=dialog] fieldset"
        self.type_into("Price", "100", entry)
        self.type_into("Quantity", "2", entry)
        self.type_into("Stop loss", "90", entry)
        self.type_into("Take profit", "130", entry)
        entry_time = self.control("Executed at", entry)
        self.type_time(entry_time, 2026, 3, 14, 9, 30)
        self.assertEqual(self.value_of(entry_time), "2026-03-14T09:30")
        self.press("Next", "[role=dialog]")
        self.press("Save trade", "[role=dialog]")
        self.wait_text("Trade saved")

        trades = wait_until(lambda: self.stored("/trades?limit=10")["data"], 10, "the trade in the service")
        trade_id = trades[0]["id"]
        legs = self.stored(f"/trades/{trade_id}")["legs"]
        self.assertEqual(
            [(leg["leg_type"], leg["executed_at"]) for leg in legs], [("entry", "2026-03-14T00:30:00.000Z")]
        )

        self.press("Close", "main")
        dialog = "form[role=dialog]"
        self.press("Hit TP", dialog)
        exit_time = self.control("Executed at", dialog)
        self.type_time(exit_time, 2026, 3, 15, 22, 45)
        self.assertEqual(self.value_of(exit_time), "2026-03-15T22:45")
        self.press("Close trade", dialog)
        self.wait_text("Trade closed")

        closed = self.stored(f"/trades/{trade_id}")
        self.assertEqual(closed["status"], "closed")
        self.assertEqual(
            [(leg["leg_type"], leg["price"], leg["executed_at"]) for leg in closed["legs"]],
            [("entry", "100", "2026-03-14T00:30:00.000Z"), ("exit", "130", "2026-03-15T13:45:00.000Z")],
        )

        self.press("Delete", "main")
        question = wait_until(lambda: self._alert_text(), 10, "the confirmation dialog")
        self.assertEqual(question, "Move this trade to trash?")
        self.app.call("POST", "/alert/accept", {})
        self.wait_text("Trade moved to trash")
        self.assertEqual(self.stored("/trades?limit=10")["data"], [])
        self.assertEqual([trade["id"] for trade in self.stored("/trades/trash?limit=50")["data"]], [trade_id])

    def _alert_text(self):
        try:
            return self.app.call("GET", "/alert/text")
        except Exception:
            return None


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
