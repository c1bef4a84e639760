#pragma once
// The unposted file: the review rows not posted, kept for a later run. One line per row,
// the texts of columns 1 to 16 each in double quotes, commas between, CR LF after each line.
// The file is UTF-8 and starts with the byte-order mark; a line break inside a text is
// written "\n" ("\r", and a backslash "\\"), so every text comes back exactly.
#include "engine/core/rows_owner.h"
#include "engine/readers/kept_line_fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace mv {

// Whether the row goes to the unposted file: every row the posting has not finished with,
// shown or hidden (a matched row hidden by View > Matched Transactions goes like a shown
// one); a posted row and a matched row whose status the posting wrote stay out.
bool RowGoesToUnposted(int row);
// Writes every filled row that RowGoesToUnposted; with no filled rows, "No transactions to
// save." and nothing is touched. With no row left to write (all posted), no empty file is
// written: an earlier unposted file of that path, whose rows are now posted, is removed. The file is written whole (temporary file, then renamed),
// so a failure leaves the old file as it was. False when nothing could be saved.
// A transaction changed both here and in the file at the moment of writing that the user's word
// (MayWriteUnpostedFile) does not cover is asked about then, with the file's lock let go; typed
// text that is not used is told likewise before the write, and the file is read again after
// either box, so that what another window saved while it was open is merged, not written over.
bool SaveUnposted(const QString& path);
// The same, but the rows the user chose not to load (No to the offer) are written
// over by the rows shown, as File > Save Unposted's Yes says; changes made since by another
// window are merged as always.
bool SaveUnpostedOverRowsNotLoaded(const QString& path);
// The lines of a kept file's bytes (after its byte-order mark), each ending in CR LF: lines end
// at CR LF, LF or CR, as the loader reads them; blank lines are none.
QList<QByteArray> KeptFileLines(QByteArray content);

// The file is shared by every user of the downloads folder: each line carries the user who
// kept it (a 19th field, "owner=<name>"). A save replaces only this user's lines, transaction
// by transaction (see NoteRowsAsSaved); other users' lines stay as the file holds them at the
// write (read again under a lock file), less those whose statement transaction this grid knows
// is in the books. The user is the one signed on, else the name of the account the program runs
// as (its user id's, never the environment's login variables).
// (SetKeptRowsOwner and KeptRowsOwner, engine/rows_owner.h.)
// Whose rows a load of the file brings: this user's when the file holds any (or it is an
// earlier version's file), else those of the first user the file names.
QString KeptOwnerToLoad(const QString& path);
// Whether the line is one of the owner's (lines of files without owners are everybody's).
bool KeptLineIsLoaded(const QString& line, bool escaped, const QString& owner);
// When a save drops another user's rows of a transaction it knows is in the books, and they
// hold text that user typed, it leaves a notice line for that user in the file (no row: it is
// never loaded or offered): the row, and who posted it when known. Whether the file holds any
// row at all (an earlier version's file: any bytes).
bool KeptFileHoldsRows(const QString& path);
// This user's notices in the file are told in one box and taken out under the file's lock, so
// that they are told once; a save of this user's rows does the same.
void TellKeptRowsNotUsed(const QString& path);

// Which unposted files the review grid holds the work of: the file it was loaded from and the
// files it wrote since. An unposted file that exists and holds anything else (work of an
// earlier run the user chose not to load) is never written over without asking.
void ForgetUnpostedFilesHeld();
// The window closed: what it wrote or read of each kept file is no longer its own knowledge
// (a later run finds those rows as an earlier run's).
void ForgetUnpostedFilesWritten();
// The grid was loaded from the file, or wrote it: it holds the file's work as it is now.
void NoteUnpostedFileHeld(const QString& path);
// The file's rows were not loaded after all (a line of it did not read): the grid holds none of
// its work, and what it holds is kept as work not loaded is.
void ForgetUnpostedFileHeld(const QString& path);
// The statement was loaded without its kept file (the user said No to the offer, or there was
// none): this user's rows the file holds now are what File > Save Unposted's Yes writes over.
void NoteKeptFileAtLoad(const QString& path);
// The grid's rows were loaded, saved or posted: what each statement transaction's rows were
// then tells, at the next save, which ones this copy changed since. Two copies of one user (two
// windows on one folder, or this run and an earlier run's rows not loaded) keep each
// transaction's rows as the copy that changed them last wrote them.
void NoteRowsAsSaved();
// Notes the statement transactions this copy knew in the user's kept lines that the file no
// longer holds (another window or user posted them): see TakenOutElsewhere.
void NoteTakenOutOfKeptFile(const QString& path);
// Whether a save would write over work of this user the grid does not hold: transactions
// changed both here and in the file since this copy last read or wrote it (other users' rows
// never count). In an earlier version's file, any line the grid does not hold.
bool UnpostedFileHoldsOtherWork(const QString& path);
// Asks, when UnpostedFileHoldsOtherWork, whether the rows shown are written over those
// transactions' rows in the file (Yes) or the file's are kept (No); either way the rows may be
// written (true). An earlier version's file is written over only on Yes (No: false).
// `rowsToPost`: the rows a Post is about to book; a transaction all of whose rows are among them
// is not asked about.
bool MayWriteUnpostedFile(const QString& path, const std::vector<int>& rowsToPost = {});
// The same for a step that runs again and again unasked (automatic posting when a row is
// left): a No is remembered for the file as it is, and not asked again until it changes or
// another statement is loaded.
bool MayWriteUnpostedFileAskingOnce(const QString& path, const std::vector<int>& rowsToPost = {});

} // namespace mv
