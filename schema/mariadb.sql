-- Tables of the suite's database as this program uses them (MariaDB/MySQL).
-- One statement per ";" at a line end; the test support and set-up tools run them one by one.

-- Data version of the database: one row.
CREATE TABLE DBVersion (
  VerNo DOUBLE DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- One row per entity (set of books).
CREATE TABLE Entity (
  Entity_No INT NOT NULL,
  Entity_Name VARCHAR(255),
  Entity_Type INT DEFAULT 0,
  Last_Accessed DATETIME,
  Last_Year_Accessed INT DEFAULT 0,
  Entity_Password VARCHAR(255),
  First_Name VARCHAR(255),
  Spouse VARCHAR(255),
  Last_Name VARCHAR(255),
  Calendar VARCHAR(255),
  Active_Month INT DEFAULT 0,
  Start_Month INT DEFAULT 0,
  End_Month INT DEFAULT 0,
  Status INT DEFAULT 0,
  Output_Mode INT DEFAULT 0,
  Logon INT DEFAULT 0,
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
  Opt_Sys INT DEFAULT 0,
  Opt_Trans_Entry INT DEFAULT 0,
  Opt_Status INT DEFAULT 0,
  Opt_Add_Symbol INT DEFAULT 0,
  Opt_Closed_Months INT DEFAULT 0,
  Last_Trans_Cat INT DEFAULT 0,
  Journal INT DEFAULT 0,
  Cap_Gain_Short_ActNo INT DEFAULT 0,
  Cap_Gain_Mid_ActNo INT DEFAULT 0,
  Cap_Gain_Long_ActNo INT DEFAULT 0,
  Transfer_Clr_ActNo INT DEFAULT 0,
  Unreal_Gain_ActNo INT DEFAULT 0,
  Opt_Print_Check INT DEFAULT 0,
  Opt_Act_Inv INT DEFAULT 0,
  Last_Eval_Date DATETIME,
  Last_Report_Group INT DEFAULT 0,
  Last_Report_No INT DEFAULT 0,
  Opt_New_Year INT DEFAULT 0,
  Opt_Act_Name INT DEFAULT 0,
  Opt_Pay_Name INT DEFAULT 0,
  Prev_Version INT DEFAULT 0,
  Rpt_Opt_ISBS INT DEFAULT 0,
  Rpt_Opt_ISBS2 INT DEFAULT 0,
  Rpt_Opt_ISBS3 INT DEFAULT 0,
  Rpt_Opt_IS_PercentNo INT DEFAULT 0,
  Rpt_Opt_BS_PercentNo INT DEFAULT 0,
  Rpt_Opt_IS_Titles INT DEFAULT 0,
  Rpt_Opt_BS_Titles INT DEFAULT 0,
  Rpt_Opt_Tax INT DEFAULT 0,
  Rpt_Opt_Inv INT DEFAULT 0,
  Rpt_Opt_Inv2 INT DEFAULT 0,
  Rpt_Opt_Trans_Entry INT DEFAULT 0,
  Rpt_Sort_Trans_Entry INT DEFAULT 0,
  Rpt_Trans_Entry_Status INT DEFAULT 0,
  Rpt_Opt_Trans_Pay INT DEFAULT 0,
  Rpt_Opt_Trans_Act INT DEFAULT 0,
  Rpt_Sort_Trans_Act INT DEFAULT 0,
  Rpt_Opt_Trial_Bal INT DEFAULT 0,
  Rpt_Opt_COA INT DEFAULT 0,
  MNT VARCHAR(255),
  Bottom_Margin INT DEFAULT 0,
  Data_Version VARCHAR(255),
  Year_List TEXT,
  Deleted INT DEFAULT 0,
  Deleted_Date DATETIME,
  Entity_Abbr VARCHAR(255),
  Opt_Closed_Year INT DEFAULT 0,
  Logon_User VARCHAR(255),
  Rpt_Opt_Alloc INT DEFAULT 0,
  Rpt_Opt_Alloc2 INT DEFAULT 0,
  Rpt_Opt_AllocPercentNo INT DEFAULT 0,
  Rpt_Opt_ZKR INT DEFAULT 0,
  Rpt_Opt_ZKRPercentNo INT DEFAULT 0,
  PRIMARY KEY (Entity_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Transactions: Suite transactions: one row per transaction of an entity and year.
CREATE TABLE Transactions (
  Entity_No INT NOT NULL,
  Trans_No INT NOT NULL,
  Yr INT NOT NULL,
  Mth INT DEFAULT 0,
  Journal_No INT DEFAULT 0,
  Check_No INT DEFAULT 0,
  Pay_No INT DEFAULT 0,
  Trans_Date DATETIME,
  Status INT DEFAULT 0,
  Amount DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Account_No INT DEFAULT 0,
  Dis_No INT DEFAULT 0,
  InvMemo_No INT DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Trans_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Distributions: Distribution lines of a transaction (ordinary and memo-only lines).
CREATE TABLE Distributions (
  Entity_No INT NOT NULL,
  Dis_No INT DEFAULT 0,
  Yr INT NOT NULL,
  Trans_No INT NOT NULL,
  Line_No INT NOT NULL,
  Account_No INT DEFAULT 0,
  Memos VARCHAR(255),
  Amount DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Dis_Ptr INT DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Trans_No, Line_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Memos: Investment memos of transactions.
CREATE TABLE Memos (
  Entity_No INT NOT NULL,
  Memo_No INT NOT NULL,
  Yr INT NOT NULL,
  Memos VARCHAR(255),
  Inv_Date DATETIME,
  Qty DOUBLE,
  Memo_Type INT DEFAULT 0,
  Inv_Trans INT DEFAULT 0,
  Tax_Basis DOUBLE DEFAULT 0,
  Amt_Currency VARCHAR(10),
  Symbol VARCHAR(255),
  Memo_Ptr INT DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Memo_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- MemoPayees: Memo payees of a year: payee names of transactions without a listed payee.
CREATE TABLE MemoPayees (
  Entity_No INT NOT NULL,
  Memo_Pay_No INT NOT NULL,
  Yr INT NOT NULL,
  Memo_Pay_Name VARCHAR(255),
  PRIMARY KEY (Entity_No, Yr, Memo_Pay_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Payee: Payees and payors of an entity.
CREATE TABLE Payee (
  Pay_Name VARCHAR(255),
  Pay_No INT NOT NULL,
  Pay_For VARCHAR(255),
  Entity_No INT NOT NULL,
  Address_No INT DEFAULT 0,
  Start_Date DATETIME,
  Delete_Date DATETIME,
  Set_No INT DEFAULT 0,
  Due_Date DATETIME,
  PayeePayor INT DEFAULT 0,
  How_Often INT DEFAULT 0,
  How_OftenNo INT DEFAULT 0,
  MD INT DEFAULT 0,
  PRIMARY KEY (Entity_No, Pay_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- PayeeAE: Automatic-entry lines of a payee (lines 0 to 99).
CREATE TABLE PayeeAE (
  Entity_No INT NOT NULL,
  Pay_No INT NOT NULL,
  Line_No INT NOT NULL,
  Account_No INT DEFAULT 0,
  Pay_Action INT DEFAULT 0,
  Pay_Memo VARCHAR(255),
  Amount DOUBLE DEFAULT 0,
  PRIMARY KEY (Entity_No, Pay_No, Line_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- PayeeIdx: Order of an entity's payee list: row 0 holds the count.
CREATE TABLE PayeeIdx (
  Entity_No INT NOT NULL,
  Pay_No INT DEFAULT 0,
  Index_No INT NOT NULL,
  PRIMARY KEY (Entity_No, Index_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Address: Addresses shared by all entities.
CREATE TABLE Address (
  Address_No INT NOT NULL,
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
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
