#pragma once
// Opening a statement: the file-selection window, the brokerage account number, the
// account's options, then the file (or a range of daily files) read line by line into the
// review grid with the reader its broker id and kind call for.
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace mv {

// File > Open of the main window. Without a file chosen the main window unloads; with
// keepRowsOnCancel (the window's own File > Open) the review rows and the statement stay as
// they were instead and the answer is false.
bool OpenTrnFile(bool keepRowsOnCancel = false);
// Reads one file into the review grid (positions: into the positions store through the
// position parser). isOFX is set for an OFX broker id and never cleared here; acctFound is
// set by the OFX parsers when the statement's account matches; headerSeen is cleared first
// and set by a valid OFX header line.
void LoadTrnFile(const QString& path, const QString& brokerAcct, bool positions, bool& isOFX, bool& acctFound,
                 bool& headerSeen);
// The brokerage account a statement line belongs to.
QString LineBrokerAcctNo(const QString& line, const QString& brokerId, bool unposted);
// View > Broker Transaction File.
void ViewBrokerFile();
// The main window's caption names the program, the masked account and the statement file
// (again after the file was renamed on posting).
void ShowTrnFileInCaption();

// The lines of a statement file: UTF-8 when the file starts with a byte-order mark, when
// its bytes above ASCII are well-formed UTF-8 throughout (exports labelled Windows-1252 often
// are UTF-8), or when the header of an OFX file says so (ENCODING:UTF-8, CHARSET:UTF-8 or an
// XML declaration encoding="UTF-8"; never a text further on) and more of those bytes are
// well-formed UTF-8 than not (a stray byte stays one); otherwise Windows-1252 (what many
// exports labelled UTF-8 hold). Lines end at CR LF, LF or CR. False (and
// errNo) when the file cannot be read. *byteOrderMark tells whether the file starts with
// the UTF-8 byte-order mark (the program's own unposted files do).
bool ReadStatementLines(const QString& path, QStringList& lines, int& errNo, QString& errText,
                        bool* byteOrderMark = nullptr);

// The same lines read one at a time, so that a large statement is never held whole in memory
// (as bytes, as text and as lines at once).
class StatementLineReader {
public:
    // No statement is nearly this large: a larger file is refused at Open.
    static constexpr qint64 kMaxStatementBytes = 64LL * 1024 * 1024;
    // No line of a statement, nor the text of one of its tags, is nearly this long: reading
    // stops at one (TooLong), before memory grows with it.
    static constexpr qsizetype kMaxPieceChars = 1024 * 1024;
    bool TooLong() const { return m_tooLong; }
    // False (and errNo, errText) when the file cannot be read.
    bool Open(const QString& path, int& errNo, QString& errText);
    // The next line; false after the last one.
    bool Next(QString& line);
    // The next line, or the next part of a line longer than minPiece characters: such a line
    // is handed over in parts of at least minPiece characters that each end just before a
    // cutBefore character, continues telling that more of the line follows. A statement
    // written on one line is so never held whole. The text is not copied: it is valid until
    // the next call (a caller that keeps it keeps a copy of its characters).
    bool NextPiece(QString& piece, bool& continues, QChar cutBefore, qsizetype minPiece);
    // Whether the file starts with the UTF-8 byte-order mark (known once a line was read).
    bool ByteOrderMark() const { return m_byteOrderMark; }

private:
    bool Read(QString& piece, bool& continues, QChar cutBefore, qsizetype minPiece, bool view);
    // length characters from m_pos, as a view of them or copied (every line is taken so: the
    // view is made here, without a call)
    void TakeText(QString& out, qsizetype length, bool view) const {
        if (view)
            out = QString::fromRawData(m_text.constData() + m_pos, length);
        else
            CopyText(out, length);
    }
    void CopyText(QString& out, qsizetype length) const;
    bool ReadMore(); // decodes the next block of whole lines; false at the end of the file
    // Whether the file from byte "from" of block on (the rest of the file included) is UTF-8:
    // well-formed throughout, or under a header labelling it UTF-8, mostly so.
    bool RestIsUtf8(const QByteArray& block, qsizetype from, bool labelled);
    bool RestFitsUtf8(const QByteArray& block, qsizetype from);
    QFile m_file;
    std::optional<QStringDecoder> m_utf8; // set when the file declares UTF-8
    QByteArray m_bytes;                   // read, not yet decoded (a line's start)
    QString m_text;                       // decoded, not yet handed out from m_pos
    qsizetype m_pos = 0;
    qsizetype m_scan = 0;    // m_text up to here holds no line break after m_pos
    qsizetype m_cutScan = 0; // where the search for the next part's end goes on
    bool m_started = false, m_atEnd = false, m_byteOrderMark = false;
    bool m_sniff = false; // no byte-order mark and no byte above ASCII read yet
    bool m_labelledUtf8 = false; // the OFX header says UTF-8
    bool m_tooLong = false;      // stopped at a line or a tag's text longer than kMaxPieceChars
};

// The length (in characters) from which an OFX line is read in parts; tests make it small.
qsizetype& OFXPartLength();

// The account number in the form used to compare them: trimmed, upper case, without blanks
// and the characters . , & - / #.
QString NormalizeAcctNo(const QString& text);
// A "mmddyy" or "mmddyyyy" text as a date; another length gives no date.
QDate MDYTextToDate(const QString& text);

} // namespace mv
