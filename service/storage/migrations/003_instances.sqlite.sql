-- Attempt counters (logins, password checks, calls per client address); a row
-- lives until its window ends.
CREATE TABLE attempt_counters (
  counter_key TEXT PRIMARY KEY,
  window_ends BIGINT NOT NULL,
  attempts BIGINT NOT NULL
);
CREATE INDEX attempt_counters_by_end ON attempt_counters (window_ends);

-- When periodic work (the trash purge) last ran.
CREATE TABLE maintenance_runs (
  task TEXT PRIMARY KEY,
  last_run BIGINT NOT NULL
);

-- A forgot-password call for an unknown email stores a reset for no account, so
-- that both answers take the same work. SQLite cannot drop NOT NULL in place.
CREATE TABLE password_resets_nullable (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT REFERENCES users (id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  created_at BIGINT NOT NULL
);
INSERT INTO password_resets_nullable (token_hash, user_id, expires_at, used_at, created_at)
  SELECT token_hash, user_id, expires_at, used_at, created_at FROM password_resets;
DROP TABLE password_resets;
ALTER TABLE password_resets_nullable RENAME TO password_resets;
CREATE INDEX password_resets_by_user ON password_resets (user_id);
