-- Tables of the suite's database as this program uses them (SQLite).
-- One statement per ";" at a line end; the test support and set-up tools run them one by one.

-- Data version of the database: one row.
CREATE TABLE DBVersion (
  VerNo DOUBLE DEFAULT 0
);

-- One row per entity (set of books).
CREATE TABLE Entity (
  Entity_No INTEGER NOT NULL,
  Entity_Name VARCHAR(255),
  Entity_Type INTEGER DEFAULT 0,
  Last_Accessed DATETIME,
  Last_Year_Accessed INTEGER DEFAULT 0,
  Entity_Password VARCHAR(255),
  First_Name VARCHAR(255),
  Spouse VARCHAR(255),
  Last_Name VARCHAR(255),
  Calendar VARCHAR(255),
  Active_Month INTEGER DEFAULT 0,
  Start_Month INTEGER DEFAULT 0,
  End_Month INTEGER DEFAULT 0,
  Status INTEGER DEFAULT 0,
  Output_Mode INTEGER DEFAULT 0,
  Logon INTEGER DEFAULT 0,
  Time_Log VARCHAR(255),
  Operator VARCHAR(255),
  Prepared_By VARCHAR(255),
  User_Amt0 DOUBLE DEFAULT 0,
  User_Amt1 DOUBLE DEFAULT 0,
  User_Amt2 DOUBLE DEFAULT 0,
  User_Amt3 DOUBLE DEFAULT 0,
  User_Amt4 DOUBLE DEFAULT 0,
  User_Amt5 DOUBLE DEFAULT 0,
  User_Amt6 DOUBLE DEFAULT 0,
  User_Amt7 DOUBLE DEFAULT 0,
  User_Amt8 DOUBLE DEFAULT 0,
  User_Amt9 DOUBLE DEFAULT 0,
  User_Amt10 DOUBLE DEFAULT 0,
  Opt_Sys INTEGER DEFAULT 0,
  Opt_Trans_Entry INTEGER DEFAULT 0,
  Opt_Status INTEGER DEFAULT 0,
  Opt_Add_Symbol INTEGER DEFAULT 0,
  Opt_Closed_Months INTEGER DEFAULT 0,
  Last_Trans_Cat INTEGER DEFAULT 0,
  Journal INTEGER DEFAULT 0,
  Cap_Gain_Short_ActNo INTEGER DEFAULT 0,
  Cap_Gain_Mid_ActNo INTEGER DEFAULT 0,
  Cap_Gain_Long_ActNo INTEGER DEFAULT 0,
  Transfer_Clr_ActNo INTEGER DEFAULT 0,
  Unreal_Gain_ActNo INTEGER DEFAULT 0,
  Opt_Print_Check INTEGER DEFAULT 0,
  Opt_Act_Inv INTEGER DEFAULT 0,
  Last_Eval_Date DATETIME,
  Last_Report_Group INTEGER DEFAULT 0,
  Last_Report_No INTEGER DEFAULT 0,
  Opt_New_Year INTEGER DEFAULT 0,
  Opt_Act_Name INTEGER DEFAULT 0,
  Opt_Pay_Name INTEGER DEFAULT 0,
  Prev_Version INTEGER DEFAULT 0,
  Rpt_Opt_ISBS INTEGER DEFAULT 0,
  Rpt_Opt_ISBS2 INTEGER DEFAULT 0,
  Rpt_Opt_ISBS3 INTEGER DEFAULT 0,
  Rpt_Opt_IS_PercentNo INTEGER DEFAULT 0,
  Rpt_Opt_BS_PercentNo INTEGER DEFAULT 0,
  Rpt_Opt_IS_Titles INTEGER DEFAULT 0,
  Rpt_Opt_BS_Titles INTEGER DEFAULT 0,
  Rpt_Opt_Tax INTEGER DEFAULT 0,
  Rpt_Opt_Inv INTEGER DEFAULT 0,
  Rpt_Opt_Inv2 INTEGER DEFAULT 0,
  Rpt_Opt_Trans_Entry INTEGER DEFAULT 0,
  Rpt_Sort_Trans_Entry INTEGER DEFAULT 0,
  Rpt_Trans_Entry_Status INTEGER DEFAULT 0,
  Rpt_Opt_Trans_Pay INTEGER DEFAULT 0,
  Rpt_Opt_Trans_Act INTEGER DEFAULT 0,
  Rpt_Sort_Trans_Act INTEGER DEFAULT 0,
  Rpt_Opt_Trial_Bal INTEGER DEFAULT 0,
  Rpt_Opt_COA INTEGER DEFAULT 0,
  MNT VARCHAR(255),
  Bottom_Margin INTEGER DEFAULT 0,
  Data_Version VARCHAR(255),
  Year_List TEXT,
  Deleted INTEGER DEFAULT 0,
  Deleted_Date DATETIME,
  Entity_Abbr VARCHAR(255),
  Opt_Closed_Year INTEGER DEFAULT 0,
  Logon_User VARCHAR(255),
  Rpt_Opt_Alloc INTEGER DEFAULT 0,
  Rpt_Opt_Alloc2 INTEGER DEFAULT 0,
  Rpt_Opt_AllocPercentNo INTEGER DEFAULT 0,
  Rpt_Opt_ZKR INTEGER DEFAULT 0,
  Rpt_Opt_ZKRPercentNo INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No)
);

-- COA: the headings of each entity's chart of accounts (classes, groups, categories).
CREATE TABLE COA (
  Group_No INTEGER NOT NULL,
  Group_Name VARCHAR(255),
  Account_Code INTEGER DEFAULT 0,
  Format_Type INTEGER DEFAULT 0,
  Tax_Code INTEGER DEFAULT 0,
  Group_Type INTEGER DEFAULT 0,
  Entity_No INTEGER NOT NULL,
  PRIMARY KEY (Entity_No, Group_No)
);

-- COAIdx: the order of each entity's chart; Index_No 0 holds the count in Account_Code.
CREATE TABLE COAIdx (
  Entity_No INTEGER NOT NULL,
  Index_No INTEGER NOT NULL,
  Account_Code INTEGER DEFAULT 0,
  Tax_Code INTEGER DEFAULT 0,
  Group_Type INTEGER DEFAULT 0,
  Pass INTEGER DEFAULT 0,
  Group_No INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Index_No)
);

-- AccountIdx: the chart order of the accounts; Index_No 0 holds the count in Account_No.
CREATE TABLE AccountIdx (
  Entity_No INTEGER NOT NULL,
  Account_No INTEGER DEFAULT 0,
  Index_No INTEGER NOT NULL,
  PRIMARY KEY (Entity_No, Index_No)
);

-- Accounts: one row per account of each entity.
CREATE TABLE Accounts (
  Entity_No INTEGER NOT NULL,
  Account_No INTEGER NOT NULL,
  Account_Name VARCHAR(255),
  Account_Class INTEGER DEFAULT 0,
  Start_Date DATETIME,
  Delete_Date DATETIME,
  Account_Code INTEGER DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Cash_Flow INTEGER DEFAULT 0,
  Format_Type INTEGER DEFAULT 0,
  Date_Acquired DATETIME,
  Date_Sold DATETIME,
  Symbol VARCHAR(255),
  CUSIP VARCHAR(255),
  Account_Desc VARCHAR(255),
  Broker_Account_Id VARCHAR(255),
  Evaluation_Date DATETIME,
  Price DOUBLE DEFAULT 0,
  Tax_Basis DOUBLE DEFAULT 0,
  Cost_Basis DOUBLE DEFAULT 0,
  Qty DOUBLE DEFAULT 0,
  Proceeds DOUBLE DEFAULT 0,
  Last_Check_No INTEGER DEFAULT 0,
  Form_No INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Account_No)
);

-- Balances: one row per entity, account and year, with the figures by month.
CREATE TABLE Balances (
  Entity_No INTEGER NOT NULL,
  Account_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Payment DOUBLE DEFAULT 0,
  Balance0 DOUBLE DEFAULT 0,
  Balance1 DOUBLE DEFAULT 0,
  Balance2 DOUBLE DEFAULT 0,
  Balance3 DOUBLE DEFAULT 0,
  Balance4 DOUBLE DEFAULT 0,
  Balance5 DOUBLE DEFAULT 0,
  Balance6 DOUBLE DEFAULT 0,
  Balance7 DOUBLE DEFAULT 0,
  Balance8 DOUBLE DEFAULT 0,
  Balance9 DOUBLE DEFAULT 0,
  Balance10 DOUBLE DEFAULT 0,
  Balance11 DOUBLE DEFAULT 0,
  Balance12 DOUBLE DEFAULT 0,
  Budget1 DOUBLE DEFAULT 0,
  Budget2 DOUBLE DEFAULT 0,
  Budget3 DOUBLE DEFAULT 0,
  Budget4 DOUBLE DEFAULT 0,
  Budget5 DOUBLE DEFAULT 0,
  Budget6 DOUBLE DEFAULT 0,
  Budget7 DOUBLE DEFAULT 0,
  Budget8 DOUBLE DEFAULT 0,
  Budget9 DOUBLE DEFAULT 0,
  Budget10 DOUBLE DEFAULT 0,
  Budget11 DOUBLE DEFAULT 0,
  Budget12 DOUBLE DEFAULT 0,
  Cost0 DOUBLE DEFAULT 0,
  Cost1 DOUBLE DEFAULT 0,
  Cost2 DOUBLE DEFAULT 0,
  Cost3 DOUBLE DEFAULT 0,
  Cost4 DOUBLE DEFAULT 0,
  Cost5 DOUBLE DEFAULT 0,
  Cost6 DOUBLE DEFAULT 0,
  Cost7 DOUBLE DEFAULT 0,
  Cost8 DOUBLE DEFAULT 0,
  Cost9 DOUBLE DEFAULT 0,
  Cost10 DOUBLE DEFAULT 0,
  Cost11 DOUBLE DEFAULT 0,
  Cost12 DOUBLE DEFAULT 0,
  Tax0 DOUBLE DEFAULT 0,
  Tax1 DOUBLE DEFAULT 0,
  Tax2 DOUBLE DEFAULT 0,
  Tax3 DOUBLE DEFAULT 0,
  Tax4 DOUBLE DEFAULT 0,
  Tax5 DOUBLE DEFAULT 0,
  Tax6 DOUBLE DEFAULT 0,
  Tax7 DOUBLE DEFAULT 0,
  Tax8 DOUBLE DEFAULT 0,
  Tax9 DOUBLE DEFAULT 0,
  Tax10 DOUBLE DEFAULT 0,
  Tax11 DOUBLE DEFAULT 0,
  Tax12 DOUBLE DEFAULT 0,
  Qty0 DOUBLE DEFAULT 0,
  Qty1 DOUBLE DEFAULT 0,
  Qty2 DOUBLE DEFAULT 0,
  Qty3 DOUBLE DEFAULT 0,
  Qty4 DOUBLE DEFAULT 0,
  Qty5 DOUBLE DEFAULT 0,
  Qty6 DOUBLE DEFAULT 0,
  Qty7 DOUBLE DEFAULT 0,
  Qty8 DOUBLE DEFAULT 0,
  Qty9 DOUBLE DEFAULT 0,
  Qty10 DOUBLE DEFAULT 0,
  Qty11 DOUBLE DEFAULT 0,
  Qty12 DOUBLE DEFAULT 0,
  Price0 DOUBLE DEFAULT 0,
  Price1 DOUBLE DEFAULT 0,
  Price2 DOUBLE DEFAULT 0,
  Price3 DOUBLE DEFAULT 0,
  Price4 DOUBLE DEFAULT 0,
  Price5 DOUBLE DEFAULT 0,
  Price6 DOUBLE DEFAULT 0,
  Price7 DOUBLE DEFAULT 0,
  Price8 DOUBLE DEFAULT 0,
  Price9 DOUBLE DEFAULT 0,
  Price10 DOUBLE DEFAULT 0,
  Price11 DOUBLE DEFAULT 0,
  Price12 DOUBLE DEFAULT 0,
  Eval_Date0 DATETIME DEFAULT '1801-01-01',
  Eval_Date1 DATETIME DEFAULT '1801-01-01',
  Eval_Date2 DATETIME DEFAULT '1801-01-01',
  Eval_Date3 DATETIME DEFAULT '1801-01-01',
  Eval_Date4 DATETIME DEFAULT '1801-01-01',
  Eval_Date5 DATETIME DEFAULT '1801-01-01',
  Eval_Date6 DATETIME DEFAULT '1801-01-01',
  Eval_Date7 DATETIME DEFAULT '1801-01-01',
  Eval_Date8 DATETIME DEFAULT '1801-01-01',
  Eval_Date9 DATETIME DEFAULT '1801-01-01',
  Eval_Date10 DATETIME DEFAULT '1801-01-01',
  Eval_Date11 DATETIME DEFAULT '1801-01-01',
  Eval_Date12 DATETIME DEFAULT '1801-01-01',
  PRIMARY KEY (Entity_No, Account_No, Yr)
);

-- Transactions: Suite transactions: one row per transaction of an entity and year.
CREATE TABLE Transactions (
  Entity_No INTEGER NOT NULL,
  Trans_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Mth INTEGER DEFAULT 0,
  Journal_No INTEGER DEFAULT 0,
  Check_No INTEGER DEFAULT 0,
  Pay_No INTEGER DEFAULT 0,
  Trans_Date DATETIME,
  Status INTEGER DEFAULT 0,
  Amount DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Account_No INTEGER DEFAULT 0,
  Dis_No INTEGER DEFAULT 0,
  InvMemo_No INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Trans_No)
);

-- Distributions: Distribution lines of a transaction (ordinary and memo-only lines).
CREATE TABLE Distributions (
  Entity_No INTEGER NOT NULL,
  Dis_No INTEGER DEFAULT 0,
  Yr INTEGER NOT NULL,
  Trans_No INTEGER NOT NULL,
  Line_No INTEGER NOT NULL,
  Account_No INTEGER DEFAULT 0,
  Memos VARCHAR(255),
  Amount DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Dis_Ptr INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Trans_No, Line_No)
);

-- TransChanges: a mark per range of 64 transaction numbers (Range_No = Trans_No / 64) of an
-- entity and year, written anew with a random number by the triggers below at every write of the
-- range's transactions or lines, whatever program makes it; a write that moves a row between
-- ranges marks both. A reader that holds the transactions reads again only the ranges whose mark
-- differs from the one it saw. A random mark, not a count: no hand edit of the table (a mark set
-- to NULL or 0, a row deleted, the table emptied, older rows restored) brings a range back to the
-- mark a reader saw after the range was written again. schema/trans_changes_sqlite.sql adds the
-- table and triggers to books made without them.
CREATE TABLE TransChanges (
  Entity_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Range_No INTEGER NOT NULL,
  Mark INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Range_No)
);

CREATE TRIGGER TransChangesTrnIns AFTER INSERT ON Transactions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

CREATE TRIGGER TransChangesTrnUpd AFTER UPDATE ON Transactions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No / 64, RANDOM()), (NEW.Entity_No, NEW.Yr, NEW.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

CREATE TRIGGER TransChangesTrnDel AFTER DELETE ON Transactions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

CREATE TRIGGER TransChangesDisIns AFTER INSERT ON Distributions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

CREATE TRIGGER TransChangesDisUpd AFTER UPDATE ON Distributions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No / 64, RANDOM()), (NEW.Entity_No, NEW.Yr, NEW.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

CREATE TRIGGER TransChangesDisDel AFTER DELETE ON Distributions BEGIN
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No / 64, RANDOM()) ON CONFLICT (Entity_No, Yr, Range_No) DO UPDATE SET Mark = excluded.Mark; END;

-- Memos: Investment memos of transactions.
CREATE TABLE Memos (
  Entity_No INTEGER NOT NULL,
  Memo_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Memos VARCHAR(255),
  Inv_Date DATETIME,
  Qty DOUBLE,
  Memo_Type INTEGER DEFAULT 0,
  Inv_Trans INTEGER DEFAULT 0,
  Tax_Basis DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Symbol VARCHAR(255),
  Memo_Ptr INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Memo_No)
);

-- MemoPayees: Memo payees of a year: payee names of transactions without a listed payee.
CREATE TABLE MemoPayees (
  Entity_No INTEGER NOT NULL,
  Memo_Pay_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Memo_Pay_Name VARCHAR(255),
  PRIMARY KEY (Entity_No, Yr, Memo_Pay_No)
);

-- Payee: Payees and payors of an entity.
CREATE TABLE Payee (
  Pay_Name VARCHAR(255),
  Pay_No INTEGER NOT NULL,
  Pay_For VARCHAR(255),
  Entity_No INTEGER NOT NULL,
  Address_No INTEGER DEFAULT 0,
  Start_Date DATETIME,
  Delete_Date DATETIME,
  Set_No INTEGER DEFAULT 0,
  Due_Date DATETIME,
  PayeePayor INTEGER DEFAULT 0,
  How_Often INTEGER DEFAULT 0,
  How_OftenNo INTEGER DEFAULT 0,
  MD INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Pay_No)
);

-- PayeeAE: Automatic-entry lines of a payee (lines 0 to 99).
CREATE TABLE PayeeAE (
  Entity_No INTEGER NOT NULL,
  Pay_No INTEGER NOT NULL,
  Line_No INTEGER NOT NULL,
  Account_No INTEGER DEFAULT 0,
  Pay_Action INTEGER DEFAULT 0,
  Pay_Memo VARCHAR(255),
  Amount DOUBLE DEFAULT 0,
  PRIMARY KEY (Entity_No, Pay_No, Line_No)
);

-- PayeeIdx: Order of an entity's payee list: row 0 holds the count.
CREATE TABLE PayeeIdx (
  Entity_No INTEGER NOT NULL,
  Pay_No INTEGER DEFAULT 0,
  Index_No INTEGER NOT NULL,
  PRIMARY KEY (Entity_No, Index_No)
);

-- Address: Addresses shared by all entities.
CREATE TABLE Address (
  Address_No INTEGER NOT NULL,
  Name VARCHAR(255),
  Company VARCHAR(255),
  Street VARCHAR(255),
  Street2 VARCHAR(255),
  City VARCHAR(255),
  State VARCHAR(255),
  Zip VARCHAR(255),
  Country VARCHAR(255),
  Phone VARCHAR(255),
  Contact VARCHAR(255),
  Misc1 VARCHAR(255),
  Misc2 VARCHAR(255),
  Misc3 VARCHAR(255),
  Misc4 VARCHAR(255),
  Misc5 VARCHAR(255),
  Misc6 VARCHAR(255),
  Misc7 VARCHAR(255),
  Misc8 VARCHAR(255),
  Misc9 VARCHAR(255),
  Cell_Phone VARCHAR(255),
  Tax_ID VARCHAR(255),
  PRIMARY KEY (Address_No)
);

-- StatementBookings: the program's own record of what it booked for each statement transaction
-- (not a suite table). Written by a Post in the same database transaction as the booking: the
-- brokerage account and the statement transaction's identity (Trn_Id: "F:" and its FITID, "D:" and
-- the SHA-256 of a FITID beyond 200 characters, else "N:" and a digest of its texts and place;
-- books written by earlier versions also hold "P:", a statement file and a place, which are read
-- but no longer written; the program compares Trn_Id exactly as written, whatever the column's
-- collation), its date and amount in cents (deposits up), the date of the statement that gave that
-- amount (Stmt_Date: its server date, else its end date; empty where it gives neither, and in
-- records of earlier versions: which statement is newer is then the user's word), of one recorded
-- under its FITID the name of its texts and place a download without FITIDs gives it (Trn_Texts_Id:
-- "N:" and that digest; empty in records of earlier versions and of those named so already),
-- the booked transaction's year, number, journal, date, amount in cents and shares, and who
-- posted it (Posted_By: the user signed on, else the account the program ran as; empty in records
-- of earlier versions), the range of days the statement covers (Stmt_From, Stmt_To: its start
-- and end dates; empty where it gives none, and in records of earlier versions), and the payee and
-- account the booking was posted to (Pay_No, Account_No; empty in records of earlier versions). A
-- booking counts for its statement transaction only while the books hold that transaction as
-- recorded. schema/statement_bookings_sqlite.sql adds the table to books made without it.
CREATE TABLE StatementBookings (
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
