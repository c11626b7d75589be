-- The firm's total of shares is kept with its profile, so that the shareholders' percentages taken
-- of it can be checked and worked out again after the profile is read back. Empty for a profile
-- stored without one.

ALTER TABLE regfUDtls ADD COLUMN nTotShare NUMERIC(18,2);
