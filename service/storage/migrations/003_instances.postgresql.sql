-- Attempt counters (logins, password checks, calls per client address), shared by
-- every instance on this database; a row lives until its window ends.
CREATE TABLE attempt_counters (
  counter_key TEXT PRIMARY KEY,
  window_ends BIGINT NOT NULL,
  attempts BIGINT NOT NULL
);
CREATE INDEX attempt_counters_by_end ON attempt_counters (window_ends);

-- When periodic work (the trash purge) last ran, whichever instance ran it.
CREATE TABLE maintenance_runs (
  task TEXT PRIMARY KEY,
  last_run BIGINT NOT NULL
);

-- A forgot-password call for an unknown email stores a reset for no account, so
-- that both answers take the same work.
ALTER TABLE password_resets ALTER COLUMN user_id DROP NOT NULL;
