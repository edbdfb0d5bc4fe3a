-- Closed, not deleted trades per account with both a planned and a realised
-- reward-to-risk: their number and the exact sums of both ratios, for the averages.
CREATE TABLE trade_rr_totals (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  trades BIGINT NOT NULL,
  planned_rr {{DECIMAL}} NOT NULL,
  realized_rr {{DECIMAL}} NOT NULL
);

INSERT INTO trade_rr_totals (user_id, trades, planned_rr, realized_rr)
  SELECT user_id, COUNT(*), {{DECIMAL_SUM}}(planned_rr), {{DECIMAL_SUM}}(realized_rr) FROM trades
  WHERE deleted_at IS NULL AND status = 'closed' AND planned_rr IS NOT NULL AND realized_rr IS NOT NULL
  GROUP BY user_id;
