-- Indexes for reads that otherwise walk every trade of an account.

-- Planned against realised R:R: the ratios of closed, live trades without the rows
-- themselves, for the averages over all of them and for the latest ones.
CREATE INDEX trades_live_reward_to_risk
  ON trades (user_id, closed_at DESC, id DESC, symbol, planned_rr, realized_rr, status, deleted_at)
  WHERE deleted_at IS NULL AND status = 'closed' AND planned_rr IS NOT NULL AND realized_rr IS NOT NULL;

-- One local day of the journal: live trades by their stamp (closing time, else opening time).
-- The stamp leads, so that a planner without statistics never takes this index for an
-- account's whole list (which then needs sorting) instead of trades_live_by_opened.
CREATE INDEX trades_live_by_stamp ON trades ((COALESCE(closed_at, opened_at)), user_id) WHERE deleted_at IS NULL;
