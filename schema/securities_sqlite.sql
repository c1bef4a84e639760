-- The master and user securities databases: read-only reference data for naming new
-- security accounts. Both files have this shape; the program never writes to them.

-- Securities: one security a row, keyed by its ticker.
CREATE TABLE Securities (
  Ticker VARCHAR(32) NOT NULL,
  Name VARCHAR(255),
  TypeCode VARCHAR(16),
  SectorCode VARCHAR(16),
  IndustryCode VARCHAR(16),
  Benchmark VARCHAR(64),
  Capitalization VARCHAR(32),
  CountryCode VARCHAR(16),
  State VARCHAR(16),
  BondRating VARCHAR(16),
  CouponRate DOUBLE,
  Frequency INTEGER,
  YieldtoMaturity DOUBLE,
  FirstPayment DATETIME,
  MaturityDate DATETIME,
  PRIMARY KEY (Ticker)
);

-- Sector: sector names by code.
CREATE TABLE Sector (
  SectorCode VARCHAR(16) NOT NULL,
  Sector VARCHAR(255),
  PRIMARY KEY (SectorCode)
);

-- Industry: industry names by code.
CREATE TABLE Industry (
  IndustryCode VARCHAR(16) NOT NULL,
  Industry VARCHAR(255),
  PRIMARY KEY (IndustryCode)
);

-- Country: country names by code.
CREATE TABLE Country (
  CountryCode VARCHAR(16) NOT NULL,
  Country VARCHAR(255),
  PRIMARY KEY (CountryCode)
);
