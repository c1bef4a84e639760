#pragma once
// The Distributions table: the lines of a suite transaction (at most 100), each an ordinary
// line (account and amount) or a memo-only line (negated Dis_No, a memo, nothing else). The
// lines chain through Dis_Ptr. Amounts cross this module in whole cents.
#include <QString>

#include <functional>

namespace mv {

QString DISFieldName(int index, bool alias = false);
QString DISKeyWhere(qint32 entityNo, qint32 year, qint32 transNo, qint32 lineNo);
void DISOpenRead();
void DISCloseRead();
void DISOpenWrite();
void DISCloseWrite();

// The "No Distributions record found" note comes again (a new run; tests).
void ResetDISNotFoundNote();
void DISSQLRead(qint32 disNo, qint32& accountNo, QString& memo, double& amount, qint32& disPtr,
                qint32 transNo, qint16 lineNo);
void DISSQLReadwithYear(qint32 year, qint32 disNo, qint32& accountNo, QString& memo, double& amount,
                        qint32& disPtr, qint32 transNo, qint16 lineNo);
// Every line of the entity's year in one reading, for a walk over many transactions: `each`
// gets each line's key and what DISSQLReadwithYear gives for it. False (nothing given) when the
// lines could not be read; the caller then reads them one by one.
using DISLineVisitor = std::function<void(qint32 transNo, qint16 lineNo, qint32 accountNo, const QString& memo,
                                          double amount, qint32 disPtr)>;
bool DISSQLReadYearLines(qint32 year, const DISLineVisitor& each);
bool DISSQLExist(qint32 year, qint32 disNo, qint32 transNo, qint16 lineNo);
// Writes one line (update when it exists, else insert); true when it was stored.
bool DISSQLWrite(qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
                 qint32 transNo, qint16 lineNo);
bool DISSQLWritewithYear(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount,
                         qint32 disPtr, qint32 transNo, qint16 lineNo);
bool DISSQLAdd(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
               qint32 transNo, qint16 lineNo);
bool DISSQLUpdate(qint32 year, qint32 disNo, qint32 accountNo, const QString& memo, double amount,
                  qint32 disPtr, qint32 transNo, qint16 lineNo);
qint32 DISSQLCountForAct(qint32 accountNo);

// Record-style calls, all in CurYear.
void DISFileRead(qint32 disNo, qint32& accountNo, QString& memo, double& amount, qint32& disPtr,
                 qint32 transNo, qint16 lineNo);
bool DISFileWrite(qint32 disNo, qint32 accountNo, const QString& memo, double amount, qint32 disPtr,
                  qint32 transNo, qint16 lineNo);
void DISReadMemo(qint32 disNo, QString& memo, qint32& disPtr, qint32 transNo, qint16 lineNo);
void DISReadMemowithYear(qint32 year, qint32 disNo, QString& memo, qint32& disPtr, qint32 transNo,
                         qint16 lineNo);
// The memo line that follows a split's line on a lot (amount 0): the split's ratio in words,
// then the shares the lot held before and after it, signs as stored ("2 for 1: 40 -> 80
// shares"). The reads of share changes take a lot's change from it.
// The shares a split's memo line gives its lot before and after (false: no such line).
bool SplitLineShares(const QString& memo, double& before, double& after);
QString SplitLineMemo(const QString& ratioText, double before, double after);
// The ratio a split's words give ("3 for 2": 1.5); 0 for other words.
double SplitWordsRatio(const QString& words);
// The change such a memo tells (after less before); false for any other memo.
bool SplitLineShareChange(const QString& memo, double& change);
// A memo-only line: stored with Dis_No negated, account 0 and amount 0.
bool DISWriteMemo(qint32 disNo, const QString& memo, qint32 disPtr, qint32 transNo, qint16 lineNo);
bool DISWriteMemowithYear(qint32 year, qint32 disNo, const QString& memo, qint32 disPtr, qint32 transNo,
                          qint16 lineNo);

} // namespace mv
