-- Where imported trades and legs came from: an exchange's id of a trade or fill (or a
-- digest of its row), unique per account, deleted trades included, so that importing
-- the same history again creates nothing. A leg's source id holds its account beside it
-- (source_user_id, set only with the id) for the unique index.
ALTER TABLE trades ADD COLUMN source_id TEXT;
CREATE UNIQUE INDEX trades_by_source ON trades (user_id, source_id) WHERE source_id IS NOT NULL;

ALTER TABLE trade_legs ADD COLUMN source_user_id TEXT;
ALTER TABLE trade_legs ADD COLUMN source_id TEXT;
CREATE UNIQUE INDEX trade_legs_by_source ON trade_legs (source_user_id, source_id) WHERE source_id IS NOT NULL;

-- Fills continue the open trade of their market: few rows, found without walking the account.
CREATE INDEX trades_open_by_market ON trades (user_id, symbol, exchange, market_type, opened_at DESC)
  WHERE deleted_at IS NULL AND status = 'open';
