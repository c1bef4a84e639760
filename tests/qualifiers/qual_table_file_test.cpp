// The qualifier-table file: its name, the parse (sorting, padding, nameless rows), the round
// trip through a file, and the error boxes of a failed read or write.
#include "qualifiers/qual_table_file.h"
#include "shell/globals.h"
#include "support/planted_link.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mv;

TEST(QualTableFile, FileNameStaysInTheProgramFolder) {
    const struct {
        QString entity;
        const char* file;
    } cases[] = {
        {QStringLiteral("ACME FAMILY"), "ACME FAMILY.aqt"},
        {QStringLiteral("../etc/passwd"), ".._etc_passwd.aqt"},
        {QStringLiteral("A\\B:C"), "A_B_C.aqt"},
        {QStringLiteral(".."), "__.aqt"},
        {QStringLiteral("."), "_.aqt"},
        {QString(), "_.aqt"},
        {QStringLiteral("X") + QChar(0) + QStringLiteral("Y"), "X_Y.aqt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QualTableFileName(c.entity), QString::fromLatin1(c.file)) << c.file;

    QTemporaryDir dir;
    qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
    EntityName = QStringLiteral("../Smith/Jones");
    QString path, owner;
    GetQualTablePath(path, owner);
    EXPECT_EQ(owner, EntityName);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST(QualTableFile, ParseSortsPadsAndKeepsEveryNamedTable) {
    // A nameless row is skipped, not the end of the file; CR LF and LF read like CR.
    const QualTableRows rows =
        ParseQualTableText(QStringLiteral(";Lost\rFunds;F1\r\nbanks;B1;B2\nMixed;A;;B\rAlone\r\r"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].front(), QStringLiteral("Alone"));
    EXPECT_EQ(rows[1].front(), QStringLiteral("banks"));
    EXPECT_EQ(rows[2].front(), QStringLiteral("Funds"));
    EXPECT_EQ(rows[3].front(), QStringLiteral("Mixed"));
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 4) << row.join('|').toStdString();
    EXPECT_EQ(JoinRowQualifiers(rows[0]), QString());
    EXPECT_EQ(JoinRowQualifiers(rows[1]), QStringLiteral("B1;B2"));
    EXPECT_EQ(JoinRowQualifiers(rows[2]), QStringLiteral("F1"));
    EXPECT_EQ(JoinRowQualifiers(rows[3]), QStringLiteral("A;B"));
    EXPECT_TRUE(ParseQualTableText(QString()).empty());
}

TEST(QualTableFile, RoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ACME.aqt"));
    const QualTableRows rows = {{"Funds", "F*", "", ""}, {"Banks", "BK1", "BK2", "BK3"}};
    ASSERT_EQ(WriteQualTableFile(path, rows), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Funds;F*;;\rBanks;BK1;BK2;BK3\r"));
    file.close();
    QualTableRows back;
    ASSERT_EQ(ReadQualTableFile(path, back), 0);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], rows[1]);
    EXPECT_EQ(back[1], rows[0]);
    // No tables: a file without rows, read as no tables.
    ASSERT_EQ(WriteQualTableFile(path, {}), 0);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    ASSERT_EQ(ReadQualTableFile(path, back), 0);
    EXPECT_TRUE(back.empty());
    // Text outside ASCII survives.
    ASSERT_EQ(WriteQualTableFile(path, {{QStringLiteral("Café"), QStringLiteral("Ünï")}}), 0);
    ASSERT_EQ(ReadQualTableFile(path, back), 0);
    EXPECT_EQ(back.at(0).at(1), QStringLiteral("Ünï"));
}

TEST(QualTableFile, MissingFileReadsAsNoTablesWithoutABox) {
    testsupport::ScopedPrompter prompter;
    QTemporaryDir dir;
    QualTableRows rows = {{"x"}};
    EXPECT_EQ(ReadQualTableFile(dir.filePath("none.aqt"), rows), 53);
    EXPECT_TRUE(LoadQualTableRows(dir.filePath("none.aqt"), rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST(QualTableFile, FailedWriteIsReportedAndNotTakenForDone) {
    testsupport::ScopedPrompter prompter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing-folder/ACME.aqt"));
    prompter.Answer(4).Answer(3); // Retry, then Abort
    bool written = true;
    EXPECT_FALSE(SaveQualTableRows(path, {{"Banks", "B1"}}, &written));
    EXPECT_FALSE(written);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_TRUE(prompter.LastBox().prompt.startsWith(
        QStringLiteral("Error Saving Data from Qualifier Table file:\r\n") + path + QStringLiteral("\r\nError: ")));
    prompter.Answer(5); // Ignore goes on, still not written
    EXPECT_TRUE(SaveQualTableRows(path, {{"Banks", "B1"}}, &written));
    EXPECT_FALSE(written);
}

TEST(QualTableFile, StorableText) {
    EXPECT_TRUE(QualCellTextIsStorable(QStringLiteral("A+/B [x]")));
    EXPECT_FALSE(QualCellTextIsStorable(QStringLiteral("A;B")));
    EXPECT_FALSE(QualCellTextIsStorable(QStringLiteral("A\nB")));
    EXPECT_FALSE(QualCellTextIsStorable(QStringLiteral("A\rB")));
}

// Another copy saved the file after this editor read it: this editor's edits are carried onto
// the file as it now is, table by table by name; a table both changed differently stops it.
TEST(QualTableFile, EditsAreCarriedOntoTheFileAnotherCopySavedTableByTable) {
    const QualTableRows read = {{"Banks", "B1"}, {"Funds", "F1"}};
    const struct {
        const char* name;
        QualTableRows mine;
        QualTableRows now;
        QualTableRows merged; // empty with conflict
        QStringList conflicts;
    } cases[] = {
        {"both add a table", {{"Banks", "B1"}, {"Funds", "F1"}, {"Mine", "M1"}},
         {{"Banks", "B1"}, {"Funds", "F1"}, {"Other", "O1", "O2"}},
         {{"Banks", "B1", ""}, {"Funds", "F1", ""}, {"Mine", "M1", ""}, {"Other", "O1", "O2"}}, {}},
        {"I delete one, they change another", {{"Banks", "B1"}}, {{"Banks", "B2"}, {"Funds", "F1"}},
         {{"Banks", "B2"}}, {}},
        {"I delete one they changed", {{"Banks", "B1"}}, {{"Banks", "B1"}, {"Funds", "F2"}}, {}, {"Funds"}},
        {"they delete one I left alone", {{"Banks", "B1", "B9"}, {"Funds", "F1"}}, {{"Banks", "B1"}},
         {{"Banks", "B1", "B9"}}, {}},
        {"both make the same change", {{"Banks", "B2"}, {"Funds", "F1"}}, {{"Banks", "B2"}, {"Funds", "F1"}},
         {{"Banks", "B2"}, {"Funds", "F1"}}, {}},
        {"both change one table", {{"Banks", "B2"}, {"Funds", "F1"}}, {{"Banks", "B3"}, {"Funds", "F1"}}, {},
         {"Banks"}},
        {"I change one they deleted", {{"Banks", "B1"}, {"Funds", "F9"}}, {{"Banks", "B1"}}, {}, {"Funds"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList conflicts;
        const QualTableRows merged = MergeQualTableEdits(read, c.mine, c.now, &conflicts);
        EXPECT_EQ(conflicts, c.conflicts);
        if (c.conflicts.isEmpty()) EXPECT_EQ(QualTableText(merged), QualTableText(c.merged));
    }
}

// A file may hold table names that differ only in letter case (an older version or a hand
// wrote them): each is its own table, and a merge keeps every one that neither side touched.
// A table added here whose name another copy stored in another case is refused.
TEST(QualTableFile, AMergeKeepsTablesWhoseNamesDifferOnlyInCase) {
    const QualTableRows read = {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}};
    const struct {
        const char* name;
        QualTableRows mine;
        QualTableRows now;
        QualTableRows merged; // empty when refused
        QStringList caseClashes;
    } cases[] = {
        {"both add a table", {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}, {"Mine", "M1"}},
         {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}, {"Other", "O1"}},
         {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}, {"Mine", "M1"}, {"Other", "O1"}}, {}},
        {"I change one of the pair", {{"Banks", "B1"}, {"Funds", "F1", "F3"}, {"FUNDS", "F2"}},
         {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}, {"Other", "O1"}},
         {{"Banks", "B1", ""}, {"Funds", "F1", "F3"}, {"FUNDS", "F2", ""}, {"Other", "O1", ""}}, {}},
        {"they delete one of the pair", {{"Banks", "B1", "B2"}, {"Funds", "F1"}, {"FUNDS", "F2"}},
         {{"Banks", "B1"}, {"FUNDS", "F2"}}, {{"Banks", "B1", "B2"}, {"FUNDS", "F2", ""}}, {}},
        {"I add a name they stored in another case", {{"Banks", "B1"}, {"Funds", "F1"}, {"FUNDS", "F2"}, {"CASH"}},
         {{"Banks", "B1"}, {"Cash", "C1"}, {"Funds", "F1"}, {"FUNDS", "F2"}}, {}, {"CASH (the file holds Cash)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList conflicts, caseClashes;
        const QualTableRows merged = MergeQualTableEdits(read, c.mine, c.now, &conflicts, &caseClashes);
        EXPECT_TRUE(conflicts.isEmpty()) << conflicts.join(", ").toStdString();
        EXPECT_EQ(caseClashes, c.caseClashes);
        EXPECT_EQ(QualTableText(merged), QualTableText(c.caseClashes.isEmpty() ? ParseQualTableText(QualTableText(c.merged)) : c.now));
    }
}

// The entity's tables in the household's folder, under a name another member linked to the
// user's private file: the write is refused as a permission error naming the link, the read
// gives nothing of the private file, and the file keeps its content and mode.
TEST(QualTableFile, ALinkedTableFileIsNeitherWrittenNorReadThrough) {
    const testsupport::PlantedLink planted("Secret;Rows\r\n");
    const QString link = planted.Plant("Demo Household.aqt");
    QString description;
    EXPECT_EQ(WriteQualTableFile(link, {{QStringLiteral("Cars"), QStringLiteral("Auto")}}, &description), 70);
    EXPECT_TRUE(description.contains("is a symbolic link")) << description.toStdString();
    QualTableRows back;
    description.clear();
    EXPECT_EQ(ReadQualTableFile(link, back, &description), 70);
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(description.contains("is a symbolic link")) << description.toStdString();
    EXPECT_TRUE(planted.Untouched(link));
    const QString own = planted.shared + "/Other.aqt";
    ASSERT_EQ(WriteQualTableFile(own, {{QStringLiteral("Cars"), QStringLiteral("Auto")}}), 0);
    ASSERT_EQ(ReadQualTableFile(own, back), 0);
    EXPECT_EQ(back.size(), 1u);
}
