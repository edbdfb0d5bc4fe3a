"""speed_calls.py PORT TOKEN COUNT LABEL CALL...: sequential keep-alive medians of the
named calls, one JSON line each."""

import datetime
import json
import statistics
import sys

from timed_calls import Service, timed

port, token, count, label, names = (
    int(sys.argv[1]),
    sys.argv[2],
    int(sys.argv[3]),
    sys.argv[4],
    sys.argv[5:],
)
service = Service(port, token)
yesterday = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
paths = {
    "health": "/health",
    "page": "/trades?limit=50",
    "summary": "/analytics/summary",
    "day": "/trades?date=" + yesterday,
    "rr": "/analytics/planned-vs-actual-rr?limit=12",
}
for name in names:
    times = timed(lambda _, path=paths[name]: service.get(path), count, warmup=30)
    print(json.dumps({"label": label, "figure": name + "_ms", "value": statistics.median(times)}))
