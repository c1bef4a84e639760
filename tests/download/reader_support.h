#pragma once
// What the statement-reader tests share: a prompter that answers every box the way a user
// who wants no more questions would (and records them), and a fixture with the engine's
// code table, the broker kinds, the parsers and an empty review grid laid out for loading.
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "download/qif_parser.h"
#include "engine/core/engine_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "platform/msgbox/msgbox.h"
#include "shell/globals.h"
#include "support/answering_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace readertest {

// An OFX 1 header and a bank's sign-on, as the small statements made in the tests begin.
inline const QByteArray kHeader = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\n\r\n";
inline const QByteArray kSignOn = "<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                  "<FI><ORG>FIRSTBANK<FID>1</FI></SONRS></SIGNONMSGSRSV1>\r\n";

using testsupport::AnsweringPrompter;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", m_dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", m_dir.path().toUtf8());
        mv::OptionsFileName = m_dir.filePath("Test.mvo");
        // The parsers' state and once-only questions as a fresh run has them.
        mv::ResetProgramGlobals();
        mv::ResetStmtContext();
        mv::ResetOFXParseState();
        mv::ResetOFXMessageSwitches();
        mv::ResetQIFRecord();
        mv::ResetQIFMessageSwitches();
        mv::ResetStatementReaderMessages();
        mv::ResetRowWriterMessages();
        mv::OptionsFileName = m_dir.filePath("Test.mvo");
        mv::LoadTrnCodes();
        mv::InstallBrokerDirectoryHooks();
        mv::InstallStatementParsers();
        ResetMessages();
        PrepareGrid();
    }
    // A "don't show again" answer of one test does not silence the next test's boxes.
    static void ResetMessages() {
        mv::ResetOFXMessageSwitches();
        mv::ResetQIFMessageSwitches();
        mv::ResetRowWriterMessages();
        mv::ResetStatementReaderMessages();
    }
    // A box the test did not ask about (through prompter.Count) fails it.
    void TearDown() override {
        // A security hook a test points at itself must not outlive it.
        mv::TrnEngineHooks().addSecurity = nullptr;
        prompter.FailOnUnexpected();
        ResetMessages();
        // Cases that gather the securities point this hook at themselves.
        mv::TrnEngineHooks().addSecurity = nullptr;
    }
    static void PrepareGrid() {
        auto& g = mv::ReviewGrid();
        g.Reset();
        g.SetMaxCols(16);
        mv::SetupBrokerColumns();
    }
    // Loads a file for the account with the broker id; gives the number of filled rows.
    int Load(const QString& path, const QString& brokerId, const QString& acct, bool positions = false) {
        mv::SetBrokerId(brokerId);
        mv::SetBrokerAcctNo(acct);
        isOFX = acctFound = headerSeen = false;
        mv::LoadTrnFile(path, acct, positions, isOFX, acctFound, headerSeen);
        return mv::ReviewGrid().DataRowCnt();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QString Cell(int col, int row) { return mv::ReviewGrid().CellText(col, row); }
    static QString Fixture(const char* name) {
        return QStringLiteral(MARAVEL_FIXTURES_DIR "/ofx/") + QString::fromLatin1(name);
    }
    QString Dir() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    AnsweringPrompter prompter;
    bool isOFX = false, acctFound = false, headerSeen = false;
};

} // namespace readertest
