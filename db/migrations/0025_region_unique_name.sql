-- A region name is unique within its country (names compare without regard to case).
DROP INDEX ix_region_country_code_region_name;
CREATE UNIQUE INDEX ux_region_country_code_region_name ON region (Country_Code, Region_Name);
