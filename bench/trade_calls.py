"""trade_calls.py PORT TOKEN COUNT SIZE: the median and p99 of the trade and analytics
calls and of a creation, one JSON line each."""

import json
import statistics
import sys

from timed_calls import Service, timed

port, token, count, size = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
service = Service(port, token)

ids = [t["id"] for t in service.get_json("/trades?limit=100")["data"]]
new_trade = json.dumps(
    {
        "market_type": "futures",
        "side": "long",
        "symbol": "BTC/USDT",
        "exchange": "Binance",
        "legs": [
            {
                "leg_type": "entry",
                "price": "65000",
                "quantity": "0.1",
                "fees": "5",
                "executed_at": "2026-06-26T10:00:00Z",
            },
            {
                "leg_type": "exit",
                "price": "66500",
                "quantity": "0.1",
                "fees": "5",
                "executed_at": "2026-06-27T10:00:00Z",
            },
        ],
    }
)
calls = [
    ("GET /trades?limit=50", lambda i: service.get("/trades?limit=50")),
    ("GET /trades/{id}", lambda i: service.get("/trades/" + ids[i % len(ids)])),
    ("GET /analytics/summary", lambda i: service.get("/analytics/summary")),
    ("GET /analytics/equity-curve?days=90", lambda i: service.get("/analytics/equity-curve?days=90")),
    (
        "GET /analytics/pnl-breakdown?days=90&group=week",
        lambda i: service.get("/analytics/pnl-breakdown?days=90&group=week"),
    ),
    ("POST /trades", lambda i: service.call("POST", "/trades", new_trade)),
]
for name, run in calls:
    times = sorted(timed(run, count))
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
    print(json.dumps({"size": size, "call": name, "median": statistics.median(times), "p99": p99}))
