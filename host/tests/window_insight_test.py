"""The dashboard of a trader with closed trades in the real desktop window, light and dark,
driven by WebKitWebDriver against a service of the test's own.

Usage: window_insight_test.py DESKTOP_BINARY SERVER_BINARY
Screenshots go to $KELDRAN_WINDOW_SHOTS when it is set.
"""

import base64
import datetime
import os
import shutil
import sys
import tempfile
import unittest

from desktop_support import isolated_env
from journal_service import JournalService
from webdriver import Driver, Session

BINARY = ""
SERVER = ""

# Ready once the curve, the calendar's day buttons and every figure are drawn.
DASHBOARD_READY = """
const main = document.querySelector('main');
if (!main || main.textContent.includes('…') || document.querySelector('.skeleton')) return false;
const curve = document.querySelector('svg[aria-label="Equity curve"] polyline');
const days = document.querySelectorAll('button[aria-label^="Open "]');
return !!curve && days.length > 0;
"""

DASHBOARD_STATE = """
const tile = (label) => [...document.querySelectorAll('main p')].find((p) => p.textContent === label)
  ?.nextElementSibling?.textContent;
const curve = document.querySelector('svg[aria-label="Equity curve"]');
return {
  dark: matchMedia('(prefers-color-scheme: dark)').matches,
  background: getComputedStyle(document.body).backgroundColor,
  totalPnl: tile('Total P&L'),
  curvePoints: curve.querySelector('polyline').getAttribute('points').trim().split(' ').length,
  curveWidth: curve.getBoundingClientRect().width,
  days: [...document.querySelectorAll('button[aria-label^="Open "]')].map((b) => b.getAttribute('aria-label').slice(5)),
};
"""


def closed_trade(symbol, exit_price, closed_at):
    def at(moment):
        return moment.isoformat().replace("+00:00", "Z")

    return {
        "market_type": "spot",
        "side": "long",
        "symbol": symbol,
        "exchange": "Binance",
        "legs": [
            {
                "leg_type": "entry",
                "price": "100",
                "quantity": "1",
                "fees": "0",
                "executed_at": at(closed_at - datetime.timedelta(hours=2)),
            },
            {"leg_type": "exit", "price": exit_price, "quantity": "1", "fees": "0", "executed_at": at(closed_at)},
        ],
    }


class WindowInsightTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-insight-")
        self.service = JournalService(SERVER, self.root)
        self.tokens = self.service.register("insight@example.com", "Insight")
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        month_start = now.replace(day=1, hour=0, minute=0, second=0)
        # Closed between the start of this month and now, so the current month's calendar shows them.
        for index, exit_price in enumerate(["112", "95", "120", "104"]):
            closed_at = month_start + (now - month_start) * (index + 1) / 5
            self.service.call(
                "POST",
                "/trades",
                closed_trade("BTC/USDT", exit_price, closed_at.replace(microsecond=0)),
                token=self.tokens["access_token"],
            )
        self.summary = self.service.call("GET", "/analytics/summary", token=self.tokens["access_token"])
        self.driver = None

    def tearDown(self):
        if self.driver:
            self.app.end()
        self.service.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def open_dashboard(self, theme):
        env = isolated_env(self.root)
        env["LANGUAGE"] = "en_US"
        env["GTK_THEME"] = theme
        env["KELDRAN_API_URL"] = self.service.api
        self.driver = Driver(env)
        self.app = Session(self.driver, BINARY, ["--automation"])
        self.app.open_signed_in(self.tokens, "/dashboard")
        self.app.wait_for(DASHBOARD_READY, timeout=30, what="the dashboard's curve and calendar")
        return self.app.script(DASHBOARD_STATE)

    def keep_screenshots(self, appearance):
        folder = os.environ.get("KELDRAN_WINDOW_SHOTS")
        if not folder:
            return
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"dashboard-{appearance}.png"), "wb") as out:
            out.write(base64.b64decode(self.app.call("GET", "/screenshot")))
        self.app.script("document.querySelector('button[aria-label^=\"Open \"]').scrollIntoView({block: 'center'});")
        with open(os.path.join(folder, f"calendar-{appearance}.png"), "wb") as out:
            out.write(base64.b64decode(self.app.call("GET", "/screenshot")))

    def check_dashboard(self, state):
        self.assertEqual(state["totalPnl"], "+$31.00")
        self.assertEqual(self.summary["total_pnl"], "31")
        self.assertGreaterEqual(state["curvePoints"], 1)
        self.assertGreater(state["curveWidth"], 200)
        self.assertTrue(state["days"], "no calendar day with trades")

    def test_light_appearance_draws_the_curve_and_the_calendar(self):
        state = self.open_dashboard("Adwaita")
        self.keep_screenshots("light")
        self.assertFalse(state["dark"])
        self.assertEqual(state["background"], "rgb(255, 255, 255)")
        self.check_dashboard(state)

    def test_dark_appearance_draws_the_curve_and_the_calendar(self):
        state = self.open_dashboard("Adwaita:dark")
        self.keep_screenshots("dark")
        self.assertTrue(state["dark"], "the window did not take the dark appearance")
        self.assertEqual(state["background"], "rgb(25, 25, 25)")
        self.check_dashboard(state)


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
