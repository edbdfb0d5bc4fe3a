-- A filtered trade list that is not read from the symbol, strategy or tag indexes walks
-- the account's trades in the list's order (opening time, then id, newest first) until
-- its page is full. This index carries every column those filters test, so a trade the
-- filter turns down is judged from the index alone, without a read of its row.
CREATE INDEX trades_live_filtered ON trades
  (user_id, opened_at DESC, id DESC, side, status, market_type, exchange, emotion_id, symbol, title, journal)
  WHERE deleted_at IS NULL;
