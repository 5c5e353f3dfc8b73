-- Central database schema (filled by the schema work).
CREATE EXTENSION IF NOT EXISTS citext;
