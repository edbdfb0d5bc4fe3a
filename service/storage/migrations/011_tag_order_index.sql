-- A listed trade's tags, in their order, straight from one index: every page of trades
-- reads each listed trade's tags, which the key (trade, tag) alone gives only through
-- the table and a sort by position.
CREATE INDEX IF NOT EXISTS trade_tags_in_order ON trade_tags (trade_id, position, tag_id);
