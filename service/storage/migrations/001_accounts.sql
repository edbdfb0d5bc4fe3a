-- Accounts, their sessions, password resets, settings and catalogs.
-- Times are UTC instants in milliseconds since the Unix epoch.

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL,
  plan TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);

-- Only digests of tokens are stored.
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  access_token_hash TEXT NOT NULL UNIQUE,
  refresh_token_hash TEXT NOT NULL UNIQUE,
  access_expires_at BIGINT NOT NULL,
  refresh_expires_at BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_user ON sessions (user_id);

CREATE TABLE password_resets (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  created_at BIGINT NOT NULL
);
CREATE INDEX password_resets_by_user ON password_resets (user_id);

CREATE TABLE user_settings (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  timezone TEXT NOT NULL,
  starting_capital {{DECIMAL}},
  monthly_goal_percent {{DECIMAL}}
);

-- Emotions, strategies and tags. System entries have no user_id and are seen by
-- every account before its own. name_key is the case-folded name.
CREATE TABLE catalog_entries (
  id TEXT PRIMARY KEY,
  user_id TEXT REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('emotion', 'strategy', 'tag')),
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  color TEXT,
  position BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX catalog_entries_unique_name ON catalog_entries (user_id, kind, name_key);
CREATE INDEX catalog_entries_by_kind ON catalog_entries (kind, user_id, position);

INSERT INTO catalog_entries (id, user_id, kind, name, name_key, color, position, created_at) VALUES
  ('0193a000-0000-7000-8000-000000000101', NULL, 'emotion', 'Calm', 'calm', '#0f7b6c', 1, 0),
  ('0193a000-0000-7000-8000-000000000102', NULL, 'emotion', 'Confident', 'confident', '#2383e2', 2, 0),
  ('0193a000-0000-7000-8000-000000000103', NULL, 'emotion', 'Focused', 'focused', '#529cca', 3, 0),
  ('0193a000-0000-7000-8000-000000000104', NULL, 'emotion', 'Fear', 'fear', '#e03e3e', 4, 0),
  ('0193a000-0000-7000-8000-000000000105', NULL, 'emotion', 'Greed', 'greed', '#d9730d', 5, 0),
  ('0193a000-0000-7000-8000-000000000106', NULL, 'emotion', 'FOMO', 'fomo', '#9065b0', 6, 0),
  ('0193a000-0000-7000-8000-000000000107', NULL, 'emotion', 'Revenge', 'revenge', '#ad1a72', 7, 0),
  ('0193a000-0000-7000-8000-000000000108', NULL, 'emotion', 'Bored', 'bored', '#9b9a97', 8, 0),
  ('0193a000-0000-7000-8000-000000000201', NULL, 'strategy', 'Breakout', 'breakout', NULL, 1, 0),
  ('0193a000-0000-7000-8000-000000000202', NULL, 'strategy', 'Trend Following', 'trend following', NULL, 2, 0),
  ('0193a000-0000-7000-8000-000000000203', NULL, 'strategy', 'Mean Reversion', 'mean reversion', NULL, 3, 0),
  ('0193a000-0000-7000-8000-000000000204', NULL, 'strategy', 'Scalping', 'scalping', NULL, 4, 0),
  ('0193a000-0000-7000-8000-000000000205', NULL, 'strategy', 'Swing', 'swing', NULL, 5, 0),
  ('0193a000-0000-7000-8000-000000000206', NULL, 'strategy', 'News', 'news', NULL, 6, 0);
