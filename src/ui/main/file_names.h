#pragma once
// What the file window knows about statement files, with no widget: the firm table (file
// prefix and extension of each broker id), the dated file name of a statement date and the
// date read back out of a chosen file's name, the open dialog's filters, the folder join and
// the remembered-extension keys.
#include <QString>

namespace mv {

// The program that runs the file window: the price program (price files) or the main
// program (transaction files).
constexpr int kPriceProgramCode = 1;
constexpr int kTransactionProgramCode = 2;

// The prefix constants of the two year-first names.
QString BAAFilePrefix();      // "BAATRX"
QString SBFilePrefix();       // "TR"
QString BAAPriceFilePrefix(); // "BAAPRI"
QString SBPriceFilePrefix();  // "PR"

// The firm table. The id is compared exactly; rememberedExt is the firm's remembered
// extension (only "CS" uses it).
QString FirmFilePrefix(const QString& brokerId);
QString FirmFileExt(const QString& brokerId, const QString& rememberedExt);
// The same for either program: the price program's files end in ".pri" (".prm", ".mvl")
// where the main program's end in ".trn" (".trm"), and its year-first prefixes differ.
QString FirmFilePrefix(const QString& brokerId, int programCode);
QString FirmFileExt(const QString& brokerId, const QString& rememberedExt, int programCode);

// The key of a firm's remembered extension: id + "PriceExt" (program code 1) or "TranExt".
QString FirmExtKey(const QString& brokerId, int programCode);
// The remembered extension of section "Maravel Prices" ("" for an empty id).
QString ReadFirmExt(const QString& brokerId, int programCode);
// Stores the extension of the file loaded for "CS" (not a posted file, not ".unp").
void SaveFirmExt(const QString& brokerId, int programCode, const QString& ext);

// The dated file name for a key date mmddyy with a firm prefix; "" when the date is not six
// characters or prefix or extension is empty.
QString FileNameForPrefix(const QString& prefix, const QString& mmddyy, const QString& ext);
// The date a file name carries, in the "Mmm dd yy" form; "" when it carries none that can be
// read, "*" when its digits are no date.
QString DateFromFileName(const QString& path);
// The same for either program (the year-first prefix is "PR" for price files).
QString DateFromFileName(const QString& path, int programCode);

// A folder and a name joined by the folder's own separator: "/" for a folder written with
// "/" only, else "\" (a folder that already ends in one gets none).
QString JoinFolderName(const QString& folder, const QString& name);
// The folder part of a path, up to and including its last separator; "" when it has none.
QString FolderPartOf(const QString& path);
// The extension of a path: "." and the text after its last "."; "" when it has no ".".
QString ExtensionOf(const QString& path);

// The open dialog's filter for a firm (id, display name, prefix) and the extension asked for.
QString OpenDialogFilter(const QString& brokerId, const QString& displayName, const QString& prefix,
                         const QString& ext);
// The price program's open dialog filter.
QString OpenPriceDialogFilter(const QString& brokerId, const QString& displayName, const QString& prefix,
                              const QString& ext);
QString PostedFilePattern(const QString& prefix, const QString& ext);
QString PostedFilesFilter(const QString& prefix, const QString& ext);

} // namespace mv
