/*
 * Fetches a heading's fields in two layers: a bare read that lets database errors out, and a
 * wrapper that repeats it until it succeeds.
 */
#include "data/accounts/group_cache.h"

#include "data/core/file_error_report.h"
#include "platform/db/db_error.h"
#include "platform/vb/vb_runtime.h"

#include <stdexcept>

namespace mv {

void GRPCacheRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& groupType, qint16& formatType,
                  qint16& taxCode) {
    // Not a db::DbError, so RetryGroupRead lets it through instead of retrying.
    if (groupNo < 0) throw std::out_of_range("GRPCacheRead: negative group number");
    GroupRec rec;
    // Filled locally first: a read that throws leaves the caller's variables untouched.
    GRPSQLRead(groupNo, rec);
    accountCode = rec.Account_Code;
    groupName = rec.Group_Name.trimmed();
    groupType = rec.Group_Type;
    formatType = rec.Format_Type;
    taxCode = rec.Tax_Code;
}

void RetryGroupRead(const std::function<void()>& read) {
    int quietRetries = 0;
    for (;;) {
        try {
            read();
            return;
        } catch (const db::DbError& e) {
            // Twenty such errors in a row are retried silently; the next one shows the box, after
            // which the count starts again.
            if (e.Number() == vb::errBadFileNameOrNumber && quietRetries < kGroupReadRetries) {
                ++quietRetries;
                continue;
            }
            quietRetries = 0;
            QString answer;
            // The answer is not looked at: returning from the box means reading again.
            FileErrorReport(e.Number(), 0, 0, 0, answer, e.Description());
        }
    }
}

void GRPFileRead(qint32 groupNo, qint32& accountCode, QString& groupName, qint16& formatType) {
    RetryGroupRead([&] {
        qint16 type = 0, tax = 0;
        GRPCacheRead(groupNo, accountCode, groupName, type, formatType, tax);
    });
}

} // namespace mv
