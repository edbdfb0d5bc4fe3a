"""analytics_calls.py PORT PID TOKEN COUNT LABEL: the median of every analytics call and
filtered page, and the service's CPU time per call, one JSON line each."""

import datetime
import json
import statistics
import sys

from timed_calls import Service, service_cpu, timed

port, pid, token, count, label = (
    int(sys.argv[1]),
    sys.argv[2],
    sys.argv[3],
    int(sys.argv[4]),
    sys.argv[5],
)
service = Service(port, token)

tag = service.get_json("/tags")[-1]["id"]
strategy = service.get_json("/strategies")[0]["id"]
today = datetime.date.today()
last90 = f"from={(today - datetime.timedelta(days=89)).isoformat()}&to={today.isoformat()}"
paths = {
    "health": "/health",
    "performance": "/analytics/performance",
    "performance_90d": "/analytics/performance?" + last90,
}
for key in [
    "symbol",
    "strategy",
    "tag",
    "emotion",
    "side",
    "market_type",
    "exchange",
    "weekday",
    "hour",
    "hold_time",
]:
    paths["breakdown_" + key] = "/analytics/breakdown?by=" + key
paths.update(
    {
        "page_plain": "/trades?limit=50",
        "page_symbol_closed": "/trades?limit=50&symbol=ETH/USDT&status=closed",
        "page_short_tag": f"/trades?limit=50&side=short&tag_id={tag}",
        "page_strategy_90d": f"/trades?limit=50&strategy_id={strategy}&" + last90,
        "page_text": "/trades?limit=50&q=sol",
    }
)
for name, path in paths.items():
    for _ in range(20):
        service.get(path)
    cpu = service_cpu(pid)
    times = timed(lambda _, path=path: service.get(path), count, warmup=0)
    cpu = (service_cpu(pid) - cpu) / count / 1e6
    print(json.dumps({"label": label, "figure": name, "value": statistics.median(times), "cpu": cpu}))
