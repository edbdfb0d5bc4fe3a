-- The R-multiple of each trade, and what performance analytics read per account and
-- local day (in the account's time zone), kept by the trade ledger with every change.

ALTER TABLE trades ADD COLUMN r_multiple {{DECIMAL}};

-- The performance block of the closed, not deleted trades of one day, in closing order:
-- counts, sums, extremes, the running total's peak, trough and largest fall within the
-- day, and the streaks at its start and end (+n wins, −n losses, 0 for a break-even).
CREATE TABLE trade_day_performance (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  trades BIGINT NOT NULL,
  wins BIGINT NOT NULL,
  losses BIGINT NOT NULL,
  net {{DECIMAL}} NOT NULL,
  gross_profit {{DECIMAL}} NOT NULL,
  gross_loss {{DECIMAL}} NOT NULL,
  largest_win {{DECIMAL}},
  largest_loss {{DECIMAL}},
  peak {{DECIMAL}} NOT NULL,
  trough {{DECIMAL}} NOT NULL,
  fall {{DECIMAL}} NOT NULL,
  fall_peak {{DECIMAL}} NOT NULL,
  first_streak BIGINT NOT NULL,
  last_streak BIGINT NOT NULL,
  longest_win_streak BIGINT NOT NULL,
  longest_loss_streak BIGINT NOT NULL,
  hold_ms BIGINT NOT NULL,
  hold_ms_wins BIGINT NOT NULL,
  hold_ms_losses BIGINT NOT NULL,
  r_trades BIGINT NOT NULL,
  total_r {{DECIMAL}} NOT NULL,
  PRIMARY KEY (user_id, day)
);

-- Closed, not deleted trades of one day by a grouping (symbol, strategy, tag, weekday …)
-- and group ('' for trades without one); a trade with several tags is in each.
CREATE TABLE trade_day_groups (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  dimension TEXT NOT NULL,
  day TEXT NOT NULL,
  group_key TEXT NOT NULL,
  trades BIGINT NOT NULL,
  wins BIGINT NOT NULL,
  pnl {{DECIMAL}} NOT NULL,
  gross_profit {{DECIMAL}} NOT NULL,
  gross_loss {{DECIMAL}} NOT NULL,
  r_trades BIGINT NOT NULL,
  total_r {{DECIMAL}} NOT NULL,
  PRIMARY KEY (user_id, dimension, day, group_key)
);

-- Accounts whose R-multiples and per-day analytics are still to be worked out from their
-- trades; the server does so when it starts.
CREATE TABLE analytics_rebuilds (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE
);
INSERT INTO analytics_rebuilds (user_id) SELECT DISTINCT user_id FROM trades;
