"""Import and export of trades in the real desktop window, driven by WebKitWebDriver.

Usage: window_import_test.py DESKTOP_BINARY SERVER_BINARY
"""

import datetime
import os
import shutil
import sys
import tempfile
import unittest

from desktop_support import RECORD_SHOWN, isolated_env, shown, wait_until
from journal_service import JournalService
from webdriver import Driver, Session

BINARY = ""
SERVER = ""
BINANCE_SPOT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)),
    "..",
    "..",
    "ui",
    "trades",
    "importExport",
    "fixtures",
    "binance-spot.csv",
)
EXPORT_HEADER = "symbol,side,market_type,exchange,status,pnl,opened_at,closed_at,journal"


def button_xpath(text):
    return f"//button[normalize-space()='{text}']"


class WindowImportTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-import-")
        self.env = isolated_env(self.root)
        self.env["LANGUAGE"] = "en_US"
        self.service = JournalService(SERVER, self.root)
        self.tokens = self.service.register("window@example.com", "Window")
        self.env["KELDRAN_API_URL"] = self.service.api
        self.driver = Driver(self.env)
        self.app = Session(self.driver, BINARY, ["--automation"])
        self.app.open_signed_in(self.tokens, "/import")
        self.app.wait_for(self.has_button("Download CSV"), what="the import page")

    def tearDown(self):
        self.app.end()
        self.service.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    @staticmethod
    def has_button(text):
        return (
            f'return document.evaluate("{button_xpath(text)}", document, null,'
            " XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null;"
        )

    def element(self, using, value):
        found = self.app.call("POST", "/element", {"using": using, "value": value})
        return next(iter(found.values()))

    def press(self, text):
        self.app.wait_for(self.has_button(text) + "", what=f"the button {text}")
        self.app.call("POST", f"/element/{self.element('xpath', button_xpath(text))}/click", {})

    def stored_symbols(self):
        reply = self.service.call("GET", "/trades?limit=100", token=self.tokens["access_token"])
        return sorted(trade["symbol"] for trade in reply["data"])

    def test_imports_a_file_chosen_through_the_file_input_and_exports_it_to_downloads(self):
        csv_path = os.path.join(self.root, "exchange.csv")
        with open(csv_path, "w", encoding="utf-8") as out:
            out.write(
                "\ufeffPair,Direction,Avg Price,Qty,Time\r\n"
                "BTC/USDT,short,65000,0.1,2026-06-01T09:00:00Z\r\n"
                "ETH/USDT,long,3000,2,2026-06-02T10:00:00Z\r\n"
            )
        file_input = self.element("css selector", "input[type=file]")
        self.app.call("POST", f"/element/{file_input}/value", {"text": csv_path})
        self.app.wait_for(
            "return document.body.innerText.includes('2 rows ready to import');", what="the mapper to count the rows"
        )
        self.press("Import mapped rows")
        wait_until(lambda: self.stored_symbols() == ["BTC/USDT", "ETH/USDT"], 20, "the trades in the service")
        self.app.wait_for(self.has_button("Choose CSV file"), what="the chooser to come back")

        days = {datetime.datetime.now(datetime.timezone.utc).date().isoformat()}
        self.press("Download CSV")
        downloads = os.path.join(self.env["HOME"], "Downloads")
        days.add(datetime.datetime.now(datetime.timezone.utc).date().isoformat())
        names = [f"keldra-trades-{day}.csv" for day in sorted(days)]

        def saved_file():
            for name in names:
                path = os.path.join(downloads, name)
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as file:
                        text = file.read()
                    if text.count("\n") >= 2:
                        return text
            return None

        text = wait_until(saved_file, 20, f"one of {names} in {downloads}")
        lines = text.split("\n")
        self.assertEqual(lines[0], EXPORT_HEADER)
        self.assertEqual(sorted(line.split(",")[0] for line in lines[1:]), ["BTC/USDT", "ETH/USDT"])

    def test_groups_a_binance_file_chosen_through_the_file_input_into_trades(self):
        file_input = self.element("css selector", "input[type=file]")
        self.app.call("POST", f"/element/{file_input}/value", {"text": os.path.abspath(BINANCE_SPOT)})
        self.app.wait_for(
            "return document.body.innerText.includes('4 new fills, 0 already in your journal');",
            what="the preview of the fills",
        )
        self.app.script(RECORD_SHOWN)
        self.press("Import fills")
        wait_until(lambda: self.stored_symbols() == ["BTC/USDT", "ETH/BTC"], 20, "the trades in the service")
        self.app.wait_for(shown("Imported 4 fills into 2 trades"), what="the toast of the import")


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
