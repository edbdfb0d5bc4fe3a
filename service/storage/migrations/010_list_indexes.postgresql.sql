-- Indexes that hand a filtered trade list its trades in the list's order (opening time,
-- then id, newest first) instead of walking every trade of the account to find them.

CREATE INDEX trades_live_by_symbol ON trades (user_id, LOWER(symbol), opened_at DESC, id DESC)
  WHERE deleted_at IS NULL;
CREATE INDEX trades_live_by_strategy ON trades (user_id, strategy_id, opened_at DESC, id DESC)
  WHERE deleted_at IS NULL;

-- A tag's rows carry their trade's opening time (kept equal by every write of either),
-- so that one tag's trades are read newest first from its rows alone.
ALTER TABLE trade_tags ADD COLUMN opened_at BIGINT;
UPDATE trade_tags SET opened_at = (SELECT t.opened_at FROM trades t WHERE t.id = trade_tags.trade_id);
ALTER TABLE trade_tags ALTER COLUMN opened_at SET NOT NULL;
CREATE INDEX trade_tags_by_tag ON trade_tags (tag_id, opened_at DESC, trade_id DESC);
