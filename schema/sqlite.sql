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
