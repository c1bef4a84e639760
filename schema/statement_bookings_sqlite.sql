-- Adds the table StatementBookings to books made without it, as schema/sqlite.sql makes it: the
-- program's record of what each statement transaction booked, which lets a Post tell a part
-- already booked from one that is not, whoever posted it and however often the statement was
-- loaded again. Run it once, as the administrator (it needs CREATE and INDEX; the users need
-- only SELECT, INSERT, UPDATE and DELETE on it, as on the other tables):
--
--     sqlite3 books.db < schema/statement_bookings_sqlite.sql
--
-- Running it again changes nothing. Without the table nothing is recorded, and every booking on
-- a statement transaction's day for less than its amount is asked about at the Post.

CREATE TABLE IF NOT EXISTS StatementBookings (
  Entity_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Trans_No INTEGER NOT NULL,
  Broker_Acct VARCHAR(64) NOT NULL,
  Trn_Id VARCHAR(255) NOT NULL,
  Trn_Date DATE NOT NULL,
  Trn_Cents INTEGER DEFAULT 0,
  Journal_No INTEGER DEFAULT 0,
  Trans_Date DATE,
  Cents INTEGER DEFAULT 0,
  Shares DOUBLE DEFAULT 0,
  Stmt_Date DATE,
  Posted_By VARCHAR(64),
  Trn_Texts_Id VARCHAR(255),
  Stmt_From DATE,
  Stmt_To DATE,
  Pay_No INTEGER,
  Account_No INTEGER,
  PRIMARY KEY (Entity_No, Yr, Trans_No)
);
CREATE INDEX IF NOT EXISTS StatementBookingsByTrn ON StatementBookings (Entity_No, Broker_Acct, Trn_Date);
-- A table made by an earlier version gets the statement's date and the texts-and-place name of a
-- transaction recorded under its FITID (a Post adds them itself where its user may alter the
-- table). Run once on such books; on books that have them already each only says the column exists:
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Stmt_Date DATE"
-- and who posted each booking (the user signed on, else the account the program ran as):
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Posted_By VARCHAR(64)"
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Trn_Texts_Id VARCHAR(255)"
-- and the range of days each statement covers:
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Stmt_From DATE"
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Stmt_To DATE"
-- and the payee and account each booking was posted to:
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Pay_No INTEGER"
--     sqlite3 books.db "ALTER TABLE StatementBookings ADD COLUMN Account_No INTEGER"
