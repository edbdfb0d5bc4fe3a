-- Trades with their legs and tags, and running totals for analytics.
-- Derived columns (status .. realized_rr) are recomputed whenever the legs change.
-- Times are UTC instants in milliseconds since the Unix epoch.

CREATE TABLE trades (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  market_type TEXT NOT NULL,
  side TEXT NOT NULL,
  symbol TEXT NOT NULL,
  exchange TEXT NOT NULL,
  contract_size {{DECIMAL}} NOT NULL,
  title TEXT,
  journal TEXT,
  emotion_id TEXT REFERENCES catalog_entries (id),
  strategy_id TEXT REFERENCES catalog_entries (id),
  followed_plan SMALLINT,
  chart_links TEXT NOT NULL,
  leverage {{DECIMAL}},
  margin_type TEXT,
  funding_fees {{DECIMAL}},
  status TEXT NOT NULL,
  pnl {{DECIMAL}},
  avg_entry_price {{DECIMAL}} NOT NULL,
  opened_at BIGINT NOT NULL,
  closed_at BIGINT,
  planned_rr {{DECIMAL}},
  realized_rr {{DECIMAL}},
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  deleted_at BIGINT
);
CREATE INDEX trades_live_by_opened ON trades (user_id, opened_at DESC, id DESC) WHERE deleted_at IS NULL;
CREATE INDEX trades_live_closed ON trades (user_id, closed_at DESC, id DESC)
  WHERE deleted_at IS NULL AND status = 'closed';
CREATE INDEX trades_trash ON trades (user_id, deleted_at DESC, id DESC) WHERE deleted_at IS NOT NULL;
CREATE INDEX trades_deleted ON trades (deleted_at) WHERE deleted_at IS NOT NULL;

CREATE TABLE trade_legs (
  id TEXT PRIMARY KEY,
  trade_id TEXT NOT NULL REFERENCES trades (id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  leg_type TEXT NOT NULL CHECK (leg_type IN ('entry', 'exit')),
  price {{DECIMAL}} NOT NULL,
  quantity {{DECIMAL}} NOT NULL,
  fees {{DECIMAL}} NOT NULL,
  planned_sl {{DECIMAL}},
  planned_tp {{DECIMAL}},
  executed_at BIGINT NOT NULL
);
CREATE INDEX trade_legs_by_trade ON trade_legs (trade_id, position);

CREATE TABLE trade_tags (
  trade_id TEXT NOT NULL REFERENCES trades (id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES catalog_entries (id),
  position INTEGER NOT NULL,
  PRIMARY KEY (trade_id, tag_id)
);

-- Closed, not deleted trades per account and local day (in the account's time zone).
CREATE TABLE trade_day_totals (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  pnl {{DECIMAL}} NOT NULL,
  trades BIGINT NOT NULL,
  wins BIGINT NOT NULL,
  PRIMARY KEY (user_id, day)
);

-- Not deleted trades per account, open or closed.
CREATE TABLE trade_account_totals (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  live_trades BIGINT NOT NULL
);

-- Closed, not deleted trades per account and emotion ('' for none).
CREATE TABLE trade_emotion_totals (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  emotion_key TEXT NOT NULL,
  pnl {{DECIMAL}} NOT NULL,
  trades BIGINT NOT NULL,
  wins BIGINT NOT NULL,
  PRIMARY KEY (user_id, emotion_key)
);
