-- Per account and local month ("YYYY-MM"): the performance block of the month's days
-- in order and their totals by group, so that a period of many months reads one row
-- per whole month and one per day only at its ends.

CREATE TABLE trade_month_performance (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  month TEXT NOT NULL,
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
  PRIMARY KEY (user_id, month)
);

CREATE TABLE trade_month_groups (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  dimension TEXT NOT NULL,
  month TEXT NOT NULL,
  group_key TEXT NOT NULL,
  trades BIGINT NOT NULL,
  wins BIGINT NOT NULL,
  pnl {{DECIMAL}} NOT NULL,
  gross_profit {{DECIMAL}} NOT NULL,
  gross_loss {{DECIMAL}} NOT NULL,
  r_trades BIGINT NOT NULL,
  total_r {{DECIMAL}} NOT NULL,
  PRIMARY KEY (user_id, dimension, month, group_key)
);

-- Accounts with trades have their months worked out when the server starts.
INSERT INTO analytics_rebuilds (user_id)
  SELECT DISTINCT user_id FROM trades WHERE user_id NOT IN (SELECT user_id FROM analytics_rebuilds);
