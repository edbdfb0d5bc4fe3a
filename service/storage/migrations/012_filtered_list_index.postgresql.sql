-- SQLite's filtered trade lists get an index carrying the columns their filters test.
-- PostgreSQL checks those columns on the rows it walks and needs no index for them; at
-- this version it gathers fresh statistics of the tables those lists read, by which it
-- chooses their indexes (a tag's list plans badly on a journal never analysed).
ANALYZE trades;
ANALYZE trade_tags;
