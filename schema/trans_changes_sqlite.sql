-- Adds the table TransChanges and its six triggers to SQLite books made without them (or with
-- an earlier form of the triggers), as schema/sqlite.sql makes them. Run it once, as whoever
-- keeps the books, while no program has them open:
--
--     sqlite3 books.db < schema/trans_changes_sqlite.sql
--
-- It needs SQLite 3.24 or later (the triggers' upsert) in every program that writes the books.
-- It changes no transaction; running it again only makes the triggers again. The program
-- reads the table when all six triggers are there; without them it compares digests of the
-- rows instead (see the README, "Several users").

CREATE TABLE IF NOT EXISTS TransChanges (
  Entity_No INTEGER NOT NULL,
  Yr INTEGER NOT NULL,
  Range_No INTEGER NOT NULL,
  Mark INTEGER DEFAULT 0,
  PRIMARY KEY (Entity_No, Yr, Range_No)
);

DROP TRIGGER IF EXISTS TransChangesTrnIns;
DROP TRIGGER IF EXISTS TransChangesTrnUpd;
DROP TRIGGER IF EXISTS TransChangesTrnDel;
DROP TRIGGER IF EXISTS TransChangesDisIns;
DROP TRIGGER IF EXISTS TransChangesDisUpd;
DROP TRIGGER IF EXISTS TransChangesDisDel;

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
