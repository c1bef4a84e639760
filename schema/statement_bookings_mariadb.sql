-- Adds the table StatementBookings to books made without it, as schema/mariadb.sql makes it: the
-- program's record of what each statement transaction booked, which lets a Post tell a part
-- already booked from one that is not, whoever posted it and however often the statement was
-- loaded again. Run it once, as the administrator (it needs CREATE and INDEX; the users need
-- only SELECT, INSERT, UPDATE and DELETE on it, as on the other tables):
--
--     mariadb -h dbhost -u admin -p qm001 < schema/statement_bookings_mariadb.sql
--
-- Running it again changes nothing. Without the table nothing is recorded, and every booking on
-- a statement transaction's day for less than its amount is asked about at the Post.

CREATE TABLE IF NOT EXISTS StatementBookings (
  Entity_No INT NOT NULL,
  Yr INT NOT NULL,
  Trans_No INT NOT NULL,
  Broker_Acct VARCHAR(64) NOT NULL,
  Trn_Id VARCHAR(255) NOT NULL,
  Trn_Date DATE NOT NULL,
  Trn_Cents BIGINT DEFAULT 0,
  Journal_No INT DEFAULT 0,
  Trans_Date DATE,
  Cents BIGINT DEFAULT 0,
  Shares DOUBLE DEFAULT 0,
  Stmt_Date DATE,
  Posted_By VARCHAR(64),
  Trn_Texts_Id VARCHAR(255),
  Stmt_From DATE,
  Stmt_To DATE,
  Pay_No INT,
  Account_No INT,
  PRIMARY KEY (Entity_No, Yr, Trans_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
CREATE INDEX IF NOT EXISTS StatementBookingsByTrn ON StatementBookings (Entity_No, Broker_Acct, Trn_Date);
-- A table made by an earlier version gets the statement's date and the texts-and-place name of a
-- transaction recorded under its FITID (a Post adds them itself where its user may alter the table):
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Stmt_Date DATE;
-- and who posted each booking (the user signed on, else the account the program ran as):
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Posted_By VARCHAR(64);
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Trn_Texts_Id VARCHAR(255);
-- and the range of days each statement covers:
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Stmt_From DATE;
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Stmt_To DATE;
-- and the payee and account each booking was posted to:
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Pay_No INT;
ALTER TABLE StatementBookings ADD COLUMN IF NOT EXISTS Account_No INT;
