-- Adds the table TransChanges and its six triggers to MariaDB (or MySQL) books made without them
-- (or with an earlier form of the triggers), as schema/mariadb.sql makes them. Run it once as
-- an administrator of the books' database, at a quiet time (making a trigger waits for every
-- open transaction on its table):
--
--     mariadb -h dbhost -u admin -p qm001 < schema/trans_changes_mariadb.sql
--
-- The account needs CREATE, DROP and TRIGGER on the database; with binary logging on, also SUPER
-- (or the server setting log_bin_trust_function_creators = 1). The triggers run as the account
-- that made them (their DEFINER): when that account is dropped, every write to Transactions and
-- Distributions fails, the suite's too, so make them with an account that stays, or run this
-- again as another one. It changes no transaction; running it again only makes the triggers
-- again. The program reads the table when all six triggers are there; without them it compares
-- digests of the rows instead (see the README, "Several users").

CREATE TABLE IF NOT EXISTS TransChanges (
  Entity_No INT NOT NULL,
  Yr INT NOT NULL,
  Range_No INT NOT NULL,
  Mark BIGINT DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Range_No)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

DROP TRIGGER IF EXISTS TransChangesTrnIns;
DROP TRIGGER IF EXISTS TransChangesTrnUpd;
DROP TRIGGER IF EXISTS TransChangesTrnDel;
DROP TRIGGER IF EXISTS TransChangesDisIns;
DROP TRIGGER IF EXISTS TransChangesDisUpd;
DROP TRIGGER IF EXISTS TransChangesDisDel;

CREATE TRIGGER TransChangesTrnIns AFTER INSERT ON Transactions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);

CREATE TRIGGER TransChangesTrnUpd AFTER UPDATE ON Transactions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)), (NEW.Entity_No, NEW.Yr, NEW.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);

CREATE TRIGGER TransChangesTrnDel AFTER DELETE ON Transactions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);

CREATE TRIGGER TransChangesDisIns AFTER INSERT ON Distributions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (NEW.Entity_No, NEW.Yr, NEW.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);

CREATE TRIGGER TransChangesDisUpd AFTER UPDATE ON Distributions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)), (NEW.Entity_No, NEW.Yr, NEW.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);

CREATE TRIGGER TransChangesDisDel AFTER DELETE ON Distributions FOR EACH ROW
  INSERT INTO TransChanges (Entity_No, Yr, Range_No, Mark) VALUES (OLD.Entity_No, OLD.Yr, OLD.Trans_No DIV 64, FLOOR(RAND() * 9007199254740992)) ON DUPLICATE KEY UPDATE Mark = VALUES(Mark);
