#include "engine/readers/trn_loader.h"

#include "engine/readers/kept_file_names.h"
#include "engine/record/booked_rows.h"
#include "engine/record/rows_held_at_load.h"
#include "engine/record/statement_trn_account.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/row_writers.h"
#include "engine/readers/statement_readers.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "platform/files/folder_share.h"
#include "platform/files/own_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/char_search.h"
#include "platform/vb/cp1252.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/box_tally.h"
#include "shell/folders.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/program_end.h"
#include "shell/strings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {
const QString kAcctWords = QStringLiteral("Brokerage Account Number");

// A decoder made where a later block starts keeps a U+FEFF there, as one made at the start
// of the file keeps every one after its first: a character means the same wherever a block
// starts.
QStringDecoder::Flags DecoderFlags(bool atFileStart) {
    return atFileStart ? QStringDecoder::Flag::Default : QStringDecoder::Flag::ConvertInitialBom;
}

// The bytes at the start of a file within which an OFX header names OFXHEADER, counted from
// its first text: blank lines before the header do not count.
constexpr qsizetype kHeaderStart = 4096;

// Where the text of bytes starts after blanks and blank lines, looked for from "from" on;
// bytes.size() when all of it is blank.
qsizetype TextStart(const QByteArray& bytes, qsizetype from = 0) {
    const char* b = bytes.constData();
    const qsizetype n = bytes.size();
    while (from < n && (b[from] == ' ' || b[from] == '\t' || b[from] == '\r' || b[from] == '\n'))
        ++from;
    return from;
}

bool NamesOFXHeader(const QByteArray& bytes, qsizetype textStart) {
    return bytes.mid(textStart, kHeaderStart).toUpper().contains("OFXHEADER");
}

// An encoding is declared only where a format puts it: the header of an OFX file (the lines
// before <OFX> of a file whose header names OFXHEADER at its start, the XML declaration
// included; blank lines may make the header long). A statement's data never decides it: a
// memo reading "encoding:utf-8" in a CSV file is text. (The byte-order mark is told apart.)
bool HeaderDeclaresUtf8(const QByteArray& bytes) {
    if (!NamesOFXHeader(bytes, TextStart(bytes))) return false;
    const QByteArray upper = bytes.toUpper();
    qsizetype end = upper.indexOf("<OFX>");
    const qsizetype spaced = upper.indexOf("<OFX ");
    if (end < 0 || (spaced >= 0 && spaced < end)) end = spaced;
    if (end < 0) return false;
    QByteArray head = upper.left(end);
    if (!head.contains("OFXHEADER")) return false;
    head.replace(' ', QByteArray());
    if (head.contains("ENCODING:UTF-8") || head.contains("ENCODING:UNICODE") ||
        head.contains("ENCODING=\"UTF-8\"") || head.contains("ENCODING='UTF-8'"))
        return true;
    // A character set named UTF-8 (or its code page) says so too, whatever ENCODING says: its
    // writer meant UTF-8 text.
    head.replace('\r', '\n');
    for (QByteArray line : head.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("CHARSET:")) continue;
        const QByteArray set = line.mid(8);
        if (set == "UTF-8" || set == "UTF8" || set == "65001") return true;
    }
    return false;
}

// How far the first block has been looked at for the end of an OFX header.
struct HeaderScan {
    qsizetype textStart = -1; // where the file's text starts (-1: blank so far)
    qsizetype scanned = 0;
};

// Whether the first block reads on to the end of an OFX header, so that the encoding it
// declares is seen wherever the header ends: however many blank lines stand before the
// header or before <OFX>, and whatever bytes the header holds. True while the file is blank
// so far, and then until <OFX> has been read (or the file's start names no OFXHEADER).
bool HeaderReadsOn(const QByteArray& bytes, HeaderScan& scan) {
    const qsizetype n = bytes.size();
    if (scan.textStart < 0) {
        const qsizetype start = TextStart(bytes, scan.scanned);
        scan.scanned = start;
        if (start >= n) return true;
        scan.textStart = start;
    }
    if (n - scan.textStart < kHeaderStart) return true;
    if (scan.scanned == scan.textStart && !NamesOFXHeader(bytes, scan.textStart)) return false;
    const char* b = bytes.constData();
    for (qsizetype i = std::max(scan.scanned, scan.textStart + 1); i < n; ++i) {
        if (b[i] != '<') continue;
        if (i + 5 > n) {
            scan.scanned = i; // the tag is read whole with the next bytes
            return true;
        }
        const QByteArray tag = QByteArray(b + i + 1, 4).toUpper();
        if (tag == "OFX>" || tag == "OFX ") return false;
    }
    scan.scanned = n;
    return true;
}

// Checks bytes for well-formed UTF-8, fed in pieces (a character may be cut between them).
class Utf8Check {
public:
    void Feed(const char* bytes, qsizetype n) {
        for (qsizetype i = 0; i < n && m_ok; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (m_need == 0) {
                if (b < 0x80) continue;
                if (b >= 0xC2 && b <= 0xDF) {
                    m_need = 1;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    m_need = 2;
                    m_low = b == 0xE0 ? 0xA0 : 0x80; // no overlong forms
                    m_high = b == 0xED ? 0x9F : 0xBF; // no surrogates
                    continue;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    m_need = 3;
                    m_low = b == 0xF0 ? 0x90 : 0x80;
                    m_high = b == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
                    continue;
                } else {
                    m_ok = false;
                    continue;
                }
                m_low = 0x80;
                m_high = 0xBF;
                continue;
            }
            if (b < m_low || b > m_high) {
                m_ok = false;
                continue;
            }
            --m_need;
            m_low = 0x80;
            m_high = 0xBF;
        }
    }
    bool Valid() const { return m_ok && m_need == 0; }
    bool Failed() const { return !m_ok; }

private:
    int m_need = 0;
    unsigned char m_low = 0x80, m_high = 0xBF;
    bool m_ok = true;
};

// Counts, in bytes fed in pieces, the well-formed UTF-8 characters above ASCII and the bytes
// that are none (each byte where a character breaks off counts once).
class Utf8Tally {
public:
    void Feed(const char* bytes, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (m_need > 0) {
                if (b >= m_low && b <= m_high) {
                    m_low = 0x80;
                    m_high = 0xBF;
                    if (--m_need == 0) ++m_valid;
                    continue;
                }
                // The character breaks off: this byte starts afresh.
                ++m_invalid;
                m_need = 0;
            }
            if (b < 0x80) continue;
            m_low = 0x80;
            m_high = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                m_need = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_need = 2;
                if (b == 0xE0) m_low = 0xA0;  // no overlong forms
                if (b == 0xED) m_high = 0x9F; // no surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_need = 3;
                if (b == 0xF0) m_low = 0x90;
                if (b == 0xF4) m_high = 0x8F; // nothing above U+10FFFF
            } else {
                ++m_invalid;
            }
        }
    }
    // Whether UTF-8 fits the bytes: more of their characters above ASCII are well formed
    // than not. A UTF-8 file with a stray byte fits; Windows-1252 text (whose letters above
    // ASCII are almost never followed by what continues a UTF-8 character) does not.
    bool Fits() const {
        const qint64 invalid = m_invalid + (m_need > 0 ? 1 : 0);
        return m_valid > 0 && m_valid >= invalid;
    }

private:
    int m_need = 0;
    unsigned char m_low = 0x80, m_high = 0xBF;
    qint64 m_valid = 0, m_invalid = 0;
};

qsizetype FirstHighByte(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Eight bytes at a time first: a byte above ASCII has its top bit set.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
    return -1;
}

void EnableMenu(const char* name, bool on) {
    if (const auto& h = TrnReaderHooks().enableMenu) h(QString::fromLatin1(name), on);
}

// Whether c may equal the letter of a name in any case: an ASCII character does only as
// that letter's upper or lower case (anything else, above ASCII, is left to the full
// comparison, whose case folding maps a few such characters onto ASCII letters).
inline bool MayMatchAsciiName(char16_t c, char letter) {
    return c >= 0x80 || (c | 0x20) == (char16_t(letter) | 0x20);
}

// The statement and transaction-list elements of an OFX text still open: a file cut off in
// the middle leaves some open at its end.
struct OFXOpenElements {
    int open = 0;
    // After a Scan: whether the text may hold a statement date's tag (<DTSERVER>, <DTEND>,
    // <DTSTART>): false only when no tag of it begins "<DTS" or "<DTE" in any case (a
    // transaction's <DTPOSTED> is none).
    bool mayBeDated = false;
    // Also tells whether the text may hold a bank or card message set's tag (<BANKMSGSRSV1>,
    // </CREDITCARDMSGSRSV1>: a name of 12 or 18 characters ending in "1"), found as its "<"
    // is: false only when it holds none. The tags are read once.
    bool Scan(const QString& text) {
        // The names looked for (STMTRS, INVSTMTRS, CCSTMTRS, BANKTRANLIST, INVTRANLIST) are
        // all of different lengths: a name's length picks the one it may be.
        static constexpr const char* byLength[13] = {nullptr,     nullptr,        nullptr,       nullptr, nullptr,
                                                     nullptr,     "STMTRS",       nullptr,       "CCSTMTRS",
                                                     "INVSTMTRS", nullptr,        "INVTRANLIST", "BANKTRANLIST"};
        const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        // Most lines are a tag or two: searched here, they cost no call.
        const auto nextTag = [&](qsizetype from) -> qsizetype { return vb::FindChar16(chars, from, n, u'<'); };
        const auto endsName = [&](qsizetype at) {
            return at + 1 < n && chars[at] == u'1' && chars[at + 1] == u'>';
        };
        bool messageSet = false;
        mayBeDated = false;
        for (qsizetype at = nextTag(0); at >= 0 && at + 1 < n; at = nextTag(at + 1)) {
            const bool closing = chars[at + 1] == u'/';
            const qsizetype from = at + (closing ? 2 : 1);
            if (!closing && from + 2 < n && MayMatchAsciiName(chars[from], 'D') &&
                MayMatchAsciiName(chars[from + 1], 'T') &&
                (MayMatchAsciiName(chars[from + 2], 'S') || MayMatchAsciiName(chars[from + 2], 'E')))
                mayBeDated = true;
            if (endsName(from + 11) || endsName(from + 17)) messageSet = true;
            // No name looked for is longer than 12: the ">" is looked for no further.
            const qsizetype end = vb::FindChar16(chars, from, std::min(n, from + 13), u'>');
            if (end < 0) continue;
            const qsizetype length = end - from;
            const char* looked = byLength[length];
            if (!looked || !MayMatchAsciiName(chars[from], looked[0]) ||
                !MayMatchAsciiName(chars[end - 1], looked[length - 1]))
                continue;
            if (QStringView(chars + from, length).compare(QLatin1String(looked, length), Qt::CaseInsensitive) == 0)
                open += closing ? -1 : 1;
        }
        return messageSet;
    }
};

bool AcctMatchesUpper(const QString& lineAcct, const QString& brokerAcct) {
    return brokerAcct == QStringLiteral("*") || lineAcct.toUpper() == brokerAcct.toUpper();
}

// A header line this program reads: OFX 1 (SGML) or OFX 2 (XML).
bool HasValidOFXHeader(const QString& line) {
    return line.contains(QStringLiteral("OFXHEADER:100")) || line.contains(QStringLiteral("OFXHEADER: 100")) ||
           line.contains(QStringLiteral("OFXHEADER=\"200\""));
}

// How a line before any OFX header starts the file: with nothing yet (blanks, a byte-order
// mark, an XML declaration), with the <OFX> tag (a file without a header, as the format's own
// examples and some card exports are: read as OFX), or with anything else.
enum class OFXFileStart { Nothing, OFX, Other };
OFXFileStart FileStartOf(const QString& line) {
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (line[i].isSpace() || line[i] == QChar(0xFEFF)))
            ++i;
        if (i >= n) return OFXFileStart::Nothing;
        if (line[i] != QLatin1Char('<')) return OFXFileStart::Other;
        const QStringView rest = QStringView(line).mid(i);
        if (rest.startsWith(QStringLiteral("<?xml"), Qt::CaseInsensitive)) {
            const qsizetype end = line.indexOf(QStringLiteral("?>"), i);
            if (end < 0) return OFXFileStart::Other;
            i = end + 2;
            continue;
        }
        if (rest.size() >= 5 && rest.left(4).compare(QStringLiteral("<OFX"), Qt::CaseInsensitive) == 0 &&
            (rest[4] == QLatin1Char('>') || rest[4].isSpace()))
            return OFXFileStart::OFX;
        return OFXFileStart::Other;
    }
}

// Sends each piece of an OFX line to the parser of its statement: the bank and card message
// sets to the bank parser, the rest (investment statements, sign-on, security list) to the
// investment parser. One file may hold both kinds, on one line or many. The text may be a part
// of a line (cut before a tag, so no switching tag is cut): feed learns whether its piece ends
// that parser's line. messageSet is false when the line holds no tag of a bank or card
// message set (OFXOpenElements::Scan tells).
template <typename F>
void RouteOFXLine(const QString& line, bool messageSet, bool& inBank, bool lineEnds, F&& feed) {
    const auto send = [&](const QString& piece, bool ends) { feed(piece, inBank, ends); };
    if (!messageSet) {
        send(line, lineEnds);
        return;
    }
    static const QString bankOpen[] = {QStringLiteral("<BANKMSGSRSV1>"), QStringLiteral("<CREDITCARDMSGSRSV1>")};
    static const QString bankClose[] = {QStringLiteral("</BANKMSGSRSV1>"), QStringLiteral("</CREDITCARDMSGSRSV1>")};
    qsizetype from = 0;
    while (from < line.size()) {
        // The next switch: an opening tag when outside, a closing tag when inside.
        qsizetype at = -1, cut = -1;
        for (const auto& tag : inBank ? bankClose : bankOpen) {
            const qsizetype i = line.indexOf(tag, from, Qt::CaseInsensitive);
            if (i >= 0 && (at < 0 || i < at)) {
                at = i;
                cut = inBank ? i + tag.size() : i;
            }
        }
        if (at < 0) {
            send(line.mid(from), lineEnds);
            return;
        }
        // The parser left behind gets the "<" that follows its text (when more of the line
        // follows): a tag that ended its last line, or this piece, with no value then knows
        // that the value is not on its next line, which may come much later.
        if (cut < line.size())
            send(line.mid(from, cut - from) + QLatin1Char('<'), true);
        else
            send(line.mid(from, cut - from), true);
        inBank = !inBank;
        from = cut;
    }
}

} // namespace

qsizetype& OFXPartLength() {
    static qsizetype length = 256 * 1024;
    return length;
}

QString NormalizeAcctNo(const QString& text) {
    QString t = text.trimmed().toUpper();
    static const QString drop = QStringLiteral(" .,&-/#");
    QString out;
    out.reserve(t.size());
    for (QChar c : t)
        if (!drop.contains(c)) out += c;
    return out;
}

QDate MDYTextToDate(const QString& text) {
    QString t;
    if (text.size() == 6)
        t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 2);
    else if (text.size() == 8)
        t = text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 4);
    else
        return QDate();
    for (;;) {
        if (const auto d = vb::ParseDate(t)) return *d;
        const int answer = AlertAbortRetryIgnore(
            QStringLiteral("Error:") + vb::ErrorDescription(vb::errTypeMismatch) + QStringLiteral(" ") +
            QString::number(vb::errTypeMismatch) + kCrLf + QStringLiteral("Converting date") + text);
        if (answer != vb::vbRetry) return QDate();
    }
}

bool StatementLineReader::Open(const QString& path, int& errNo, QString& errText) {
    m_file.close();
    m_file.setFileName(LocalPath(path));
    m_utf8.reset();
    m_bytes.clear();
    m_text.clear();
    m_pos = m_scan = m_cutScan = 0;
    m_started = m_atEnd = m_byteOrderMark = m_sniff = m_labelledUtf8 = m_tooLong = false;
    // A file behind a folder the user may not enter is not "missing": the box names the folder
    // and why, so a member outside the household's group knows what to ask for.
    const QString unreachable = files::UnreachableReason(m_file.fileName());
    if (!unreachable.isEmpty()) {
        errNo = vb::errPermissionDenied;
        errText = unreachable;
        return false;
    }
    if (!m_file.exists()) {
        errNo = vb::errFileNotFound;
        errText = vb::ErrorDescription(errNo);
        return false;
    }
    // A statement in a folder others may write is never read through a link one of them put
    // there (it could lead to a member's private file).
    bool refused = false;
    const int fd = files::OpenOwnFile(m_file.fileName(), O_RDONLY, 0, &errText, &refused);
    if (fd < 0) {
        errNo = refused ? vb::errPermissionDenied : vb::errPathFileAccess;
        return false;
    }
    // Far larger than any statement: refused before memory grows with it.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxStatementBytes) {
        ::close(fd);
        errNo = vb::errOutOfMemory;
        errText = QStringLiteral("The file is larger than %1 MB, far larger than any statement: it is not read.")
                      .arg(kMaxStatementBytes / (1024 * 1024));
        return false;
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errNo = vb::errPathFileAccess;
        errText = m_file.errorString();
        return false;
    }
    return true;
}

bool StatementLineReader::ReadMore() {
    if (m_atEnd) return false;
    // Blocks end just after a line break, or hold a block of a longer line: the decoder keeps
    // a character cut at a block's edge for the next block, so decoding block by block gives
    // the text decoding the whole file would.
    // Blocks are kept small: their buffers come back warm from the allocator instead of being
    // mapped afresh, and faulted in page by page, for each block.
    constexpr qint64 kBlock = 32 * 1024;
    qsizetype cut = -1;
    // What is left of the last block follows its last line break: it holds none.
    qsizetype scanned = m_bytes.size();
    HeaderScan header;
    while (cut < 0) {
        // Read straight in after what is left of the last block.
        const qsizetype had = m_bytes.size();
        m_bytes.resize(had + kBlock);
        const qint64 got = m_file.read(m_bytes.data() + had, kBlock);
        m_bytes.resize(had + std::max<qint64>(got, 0));
        if (got <= 0) {
            m_atEnd = true;
            m_file.close();
            cut = m_bytes.size();
            break;
        }
        // The encoding is declared at the start of the file (DeclaresUtf8 reads that far).
        if (!m_started && !m_file.atEnd() && HeaderReadsOn(m_bytes, header)) continue;
        const char* bytes = m_bytes.constData();
        for (qsizetype i = m_bytes.size() - 1; i >= scanned; --i)
            if (bytes[i] == '\n' || bytes[i] == '\r') {
                cut = i + 1;
                break;
            }
        scanned = m_bytes.size();
        if (cut < 0 && m_bytes.size() >= kBlock) cut = m_bytes.size();
    }
    if (!m_started) {
        m_byteOrderMark = m_bytes.startsWith("\xEF\xBB\xBF");
        if (m_byteOrderMark) {
            m_utf8.emplace(QStringDecoder::Utf8, DecoderFlags(true));
        } else {
            // A header's UTF-8 is believed only where the bytes fit it: many brokers label
            // Windows-1252 text so.
            m_sniff = true;
            m_labelledUtf8 = HeaderDeclaresUtf8(m_bytes);
        }
    }
    // The block keeps the bytes read; only what follows the cut (less than a line) is copied.
    QByteArray block = std::exchange(m_bytes, m_bytes.mid(cut));
    block.truncate(cut);
    bool ascii = false;
    if (m_sniff) {
        // Text in plain ASCII reads the same either way; the first byte above it decides.
        const qsizetype high = FirstHighByte(block);
        if (high >= 0) {
            m_sniff = false;
            if (RestIsUtf8(block, high, m_labelledUtf8)) m_utf8.emplace(QStringDecoder::Utf8, DecoderFlags(!m_started));
        } else {
            ascii = true;
        }
    }
    QString text = m_utf8  ? QString((*m_utf8)(block))
                   : ascii ? QString::fromLatin1(block)
                           : vb::FromCp1252(block);
    block.clear();
    if (!m_started && m_utf8 && text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    m_started = true;
    if (m_pos >= m_text.size()) {
        m_text = std::move(text);
        m_scan = m_cutScan = 0;
    } else {
        m_text.remove(0, m_pos);
        m_text += text;
        m_scan = std::max<qsizetype>(0, m_scan - m_pos);
        m_cutScan = std::max<qsizetype>(0, m_cutScan - m_pos);
    }
    m_pos = 0;
    return true;
}

bool StatementLineReader::RestIsUtf8(const QByteArray& block, qsizetype from, bool labelled) {
    if (labelled) return RestFitsUtf8(block, from);
    // Windows-1252 text with letters above ASCII is almost never well-formed UTF-8, while a
    // file in UTF-8 is so throughout: the rest of the file is checked once, then read on
    // from where it was.
    Utf8Check check;
    check.Feed(block.constData() + from, block.size() - from);
    check.Feed(m_bytes.constData(), m_bytes.size());
    if (!m_file.isOpen() || check.Failed()) return check.Valid();
    const qint64 at = m_file.pos();
    QByteArray more;
    while (!check.Failed()) {
        more = m_file.read(256 * 1024);
        if (more.isEmpty()) break;
        check.Feed(more.constData(), more.size());
    }
    if (!m_file.seek(at)) return false; // (a file that cannot go back is read as it was)
    return check.Valid();
}

bool StatementLineReader::RestFitsUtf8(const QByteArray& block, qsizetype from) {
    // A file labelled UTF-8 may hold a stray byte that is none, and stays UTF-8; one whose
    // letters above ASCII are Windows-1252 throughout is read so. The whole rest is counted
    // once, then read on from where it was.
    Utf8Tally tally;
    tally.Feed(block.constData() + from, block.size() - from);
    tally.Feed(m_bytes.constData(), m_bytes.size());
    if (!m_file.isOpen()) return tally.Fits();
    const qint64 at = m_file.pos();
    QByteArray more;
    for (;;) {
        more = m_file.read(256 * 1024);
        if (more.isEmpty()) break;
        tally.Feed(more.constData(), more.size());
    }
    if (!m_file.seek(at)) return true; // (a file that cannot go back is read as it was labelled)
    return tally.Fits();
}

void StatementLineReader::CopyText(QString& out, qsizetype length) const {
    // The caller's string keeps its storage from line to line (unless something still shares it).
    out.resize(0);
    out.append(QStringView(m_text).mid(m_pos, length));
}

bool StatementLineReader::Next(QString& line) {
    bool continues = false;
    return Read(line, continues, QChar(), -1, false);
}

bool StatementLineReader::NextPiece(QString& piece, bool& continues, QChar cutBefore, qsizetype minPiece) {
    return Read(piece, continues, cutBefore, minPiece, true);
}

bool StatementLineReader::Read(QString& piece, bool& continues, QChar cutBefore, qsizetype minPiece, bool view) {
    continues = false;
    for (;;) {
        const qsizetype n = m_text.size();
        const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData());
        qsizetype i = std::max(m_pos, m_scan);
        bool lineEnds = false;
        if (const qsizetype end = vb::FindEither16(text, i, n, u'\r', u'\n'); end >= 0) {
            i = end;
            // A CR at the end of what is decoded may be the first half of a CR LF.
            lineEnds = text[i] == u'\n' || i + 1 < n || m_atEnd;
        } else {
            i = n;
        }
        m_scan = i;
        if (minPiece >= 0) {
            // The first cutBefore at least minPiece characters into the line's rest ends the
            // part (never its first character: a part is never empty).
            const qsizetype from = std::max({m_pos + std::max<qsizetype>(minPiece, 1), m_cutScan});
            for (qsizetype j = from; j < i; ++j)
                if (text[j] == cutBefore.unicode()) {
                    TakeText(piece, j - m_pos, view);
                    m_pos = m_cutScan = j;
                    continues = true;
                    return true;
                }
            m_cutScan = std::max(from, i);
        }
        if (lineEnds) {
            TakeText(piece, i - m_pos, view);
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            m_pos = m_scan = i + 1;
            return true;
        }
        // Far longer than any field: refused here, before memory grows with it.
        if (i - m_pos > kMaxPieceChars) {
            m_tooLong = m_atEnd = true;
            m_file.close();
            m_text.clear();
            m_bytes.clear();
            m_pos = m_scan = m_cutScan = 0;
            return false;
        }
        if (!ReadMore()) break;
    }
    if (m_pos < m_text.size()) {
        // The last line (a one-line statement is all of it) is handed over, not copied.
        piece = m_pos == 0 ? std::move(m_text) : m_text.mid(m_pos);
        m_text.clear();
        m_pos = m_scan = m_cutScan = 0;
        return true;
    }
    return false;
}

namespace {
QString TooLongText(const QString& path) {
    return QStringLiteral("The statement file") + kCrLf + path + kCrLf +
           QStringLiteral("holds a line or a field of more than %1 characters, far longer than any a statement "
                          "holds: it is not loaded.")
               .arg(StatementLineReader::kMaxPieceChars);
}
} // namespace

bool ReadStatementLines(const QString& path, QStringList& lines, int& errNo, QString& errText,
                        bool* byteOrderMark) {
    lines.clear();
    if (byteOrderMark) *byteOrderMark = false;
    StatementLineReader reader;
    if (!reader.Open(path, errNo, errText)) return false;
    QString line;
    while (reader.Next(line))
        lines << line;
    if (byteOrderMark) *byteOrderMark = reader.ByteOrderMark();
    if (reader.TooLong()) {
        errNo = vb::errOutOfStringSpace;
        errText = TooLongText(path);
        return false;
    }
    return true;
}

QString LineBrokerAcctNo(const QString& line, const QString& brokerId, bool unposted) {
    if (unposted) return SplitUnpostedLine(line).value(1);
    if (brokerId == QStringLiteral("MSPW")) return MSPWLineAcctNo(line);
    static const QStringList fixed = {"BS", "CS", "CSFB", "MSPB", "SB", "TA", "USB"};
    if (fixed.contains(brokerId)) return line.left(8).trimmed();
    if (brokerId == QStringLiteral("BAA")) return AggregatorLineAccount(line);
    RefuseUnknownBrokerFile(brokerId, line);
    return QString();
}

namespace {

// The last file loaded was a kept file stopped by a line that did not read.
bool& KeptStoppedFlag() {
    static bool stopped = false;
    return stopped;
}

// The unposted file holds the account id of each row as its statement spelled it: a line is
// the current account's when that id was (leading zeros, the account's list of ids), each
// id asked once a file. The account's own number always is, whatever its list names: the
// aggregator, fixed-record and tab-separated files load rows under it without asking the
// list, and what was saved for the account comes back.
class UnpostedAccounts {
public:
    bool Taken(const QString& acctId, const QString& brokerAcct) {
        if (const auto known = m_known.constFind(acctId); known != m_known.constEnd()) return *known;
        const auto& same = TrnReaderHooks().isCurrentAcctId;
        const bool taken = SameNumber(acctId, brokerAcct) || (same && same(acctId, brokerAcct));
        m_known.insert(acctId, taken);
        return taken;
    }

private:
    // Equal normalised texts, or the same digits but for leading zeros.
    static bool SameNumber(const QString& a, const QString& b) {
        const QString x = NormalizeAcctNo(a), y = NormalizeAcctNo(b);
        if (x == y) return true;
        const auto digits = [](const QString& t) {
            if (t.isEmpty()) return QString();
            for (QChar c : t)
                if (!c.isDigit()) return QString();
            qsizetype i = 0;
            while (i + 1 < t.size() && t[i] == QLatin1Char('0'))
                ++i;
            return t.mid(i);
        };
        const QString dx = digits(x);
        return !dx.isEmpty() && dx == digits(y);
    }

    QHash<QString, bool> m_known;
};

} // namespace

void LoadTrnFile(const QString& path, const QString& brokerAcct, bool positions, bool& isOFX, bool& acctFound,
                 bool& headerSeen) {
    KeptStoppedFlag() = false;
    const auto& hooks = TrnReaderHooks();
    SetStmtBalance(QString(), QString());
    QString carried;
    headerSeen = false;
    bool qifTaken = true;
    QString qifType;
    // Each file starts the parsers afresh, so a truncated file cannot spoil the next.
    if (hooks.resetOFXParseState) hooks.resetOFXParseState();
    ResetSkippedRecords();
    // A damaged file shows each kind of box once; the counts come at the end.
    FileBoxTally tally(path);

    StatementLineReader reader;
    bool ownUnposted = false; // an unposted file this program wrote (UTF-8, escaped texts)
    UnpostedAccounts unpostedAcct;
    for (;;) {
        int errNo = 0;
        QString errText;
        if (reader.Open(path, errNo, errText)) break;
        const int answer = AlertAbortRetryIgnore(QStringLiteral("Error:") + errText + QStringLiteral(" ") +
                                                 QString::number(errNo) + kCrLf +
                                                 QStringLiteral(" while reading transaction file ") + path);
        if (answer != vb::vbRetry) return;
    }

    const bool unposted = path.endsWith(QStringLiteral(".unp"));
    const QString keptOwner = unposted ? KeptOwnerToLoad(path) : QString();
    const QString brokerId = GetBrokerId();
    const bool brokerMSPW = brokerId == QStringLiteral("MSPW"), brokerSB = brokerId == QStringLiteral("SB");
    // The kind of the broker id is settled once for the file (an unknown id is asked once).
    const TrnReaderKind kind = TrnReaderFor(brokerId, unposted);
    if (kind == TrnReaderKind::OFX) isOFX = true;
    auto& g = ReviewGrid();
    const int rowsBefore = g.DataRowCnt();
    OFXOpenElements ofxOpen;
    HourglassOn();
    g.SetReDraw(false);

    // A bank or card statement goes to the bank parser (the investment parser would find
    // nothing in it), an investment statement of the same file to the investment parser.
    bool inBankStatement = false;
    // Comment lines gathered for a row are written when the file ends, however it ends, and
    // no line is being read any more.
    struct EndOfFile {
        ~EndOfFile() {
            FlushReaderComments();
            SetReaderLine(QString(), 0);
        }
    } endOfFile;
    int lineNo = 0;
    QString line;
    // An OFX line longer than OFXPartLength is read in parts, each ending before a tag: a
    // statement written on one line is never held whole. Until the header is known, a line is
    // read whole.
    const qsizetype kOFXPiece = OFXPartLength();
    const bool inParts = kind == TrnReaderKind::OFX;
    bool continues = false, midLine = false;
    // Before any header: a header line was seen (valid or not), and whether the file's start
    // was told (a file whose first tag is <OFX> needs no header).
    bool headerLine = false, startTold = false;
    const auto startsOFX = [&](const QString& text) {
        return !headerLine && !startTold && FileStartOf(text) == OFXFileStart::OFX;
    };
    const auto next = [&] {
        if (!inParts) return reader.Next(line);
        if (!reader.NextPiece(line, continues, QLatin1Char('<'), kOFXPiece)) return false;
        if (continues && !midLine && !headerSeen && !HasValidOFXHeader(line) && !startsOFX(line)) {
            // The header decides on the whole line (gathered in a copy: the reader's text
            // moves as it reads on).
            line = QString(line.constData(), line.size());
            QString more;
            while (continues && reader.NextPiece(more, continues, QLatin1Char('<'), kOFXPiece))
                line += more;
        }
        return true;
    };
    bool readToEnd = true;
    while (next()) {
        bool stop = false;
        const bool lineStarts = !midLine;
        midLine = continues;
        ownUnposted = reader.ByteOrderMark();
        if (lineStarts) SetReaderLine(path, ++lineNo);
        if (kind == TrnReaderKind::Unknown) {
            RefuseUnknownBrokerFile(brokerId, line);
            break;
        }
        if (brokerMSPW) {
            qsizetype i = 0;
            while (i < line.size() && line[i] == QLatin1Char(' '))
                ++i;
            line = line.mid(i);
            if (line.startsWith(QLatin1Char('\n'))) line.remove(0, 1);
        } else if (brokerSB && line.left(8) == QStringLiteral(";       ")) {
            // A continuation line belongs to the account of the line before it.
            line.replace(0, std::min<qsizetype>(8, carried.size()), carried.left(8));
        } else if (kind == TrnReaderKind::OFX && !headerSeen && lineStarts &&
                   line.contains(QStringLiteral("OFXHEADER"))) {
            headerLine = true;
            if (HasValidOFXHeader(line))
                headerSeen = true;
            else
                TallyMsgBox(QStringLiteral("Invalid OFX Header or invalid OFX version"),
                            QStringLiteral("Invalid OFX Header or invalid OFX version") + kCrLf + line + kCrLf +
                                QStringLiteral(" for file:") + kCrLf + path);
        } else if (kind == TrnReaderKind::OFX && !headerSeen && lineStarts && !headerLine && !startTold) {
            const OFXFileStart start = FileStartOf(line);
            if (start != OFXFileStart::Nothing) startTold = true;
            // The body read as the header would have it (SGML or XML alike: the parsers read both).
            if (start == OFXFileStart::OFX) headerSeen = true;
        }

        bool leave = false;
        for (;;) {
            try {
                switch (kind) {
                case TrnReaderKind::Unposted:
                    // A blank line (an extra line end at the end of the file) is no row.
                    if (line.trimmed().isEmpty()) break;
                    // Of a file several users keep rows in, the rows of one user.
                    if (!KeptLineIsLoaded(line, ownUnposted, keptOwner)) break;
                    if (brokerAcct == QStringLiteral("*") ||
                        unpostedAcct.Taken(SplitUnpostedLine(line, ownUnposted).value(1), brokerAcct))
                        ReadUnpostedLine(line, ownUnposted);
                    break;
                case TrnReaderKind::OFX:
                    if (!headerSeen) break;
                    if (positions) {
                        if (hooks.parseOFXPosLine) hooks.parseOFXPosLine(line, !continues, stop);
                    } else {
                        const bool messageSet = ofxOpen.Scan(line);
                        if (ofxOpen.mayBeDated) NoteStatementLine(line);
                        RouteOFXLine(line, messageSet, inBankStatement, !continues,
                                     [&](const QString& piece, bool bank, bool ends) {
                                         if (bank && hooks.parseOFXBankLine)
                                             hooks.parseOFXBankLine(piece, ends, stop, acctFound);
                                         else if (!bank && hooks.parseOFXInvLine)
                                             hooks.parseOFXInvLine(piece, ends, stop, acctFound);
                                     });
                    }
                    break;
                case TrnReaderKind::QIF:
                    if (hooks.parseQIFLine) hooks.parseQIFLine(line, stop, qifTaken, qifType);
                    break;
                case TrnReaderKind::MSPW:
                    if (!line.isEmpty() && AcctMatchesUpper(MSPWLineAcctNo(line), brokerAcct))
                        ReadMSPWLine(line, stop);
                    break;
                case TrnReaderKind::FixedRecord:
                    // A blank line (an extra line end at the end of the file) is no record.
                    if (line.trimmed().isEmpty()) break;
                    if (AcctMatchesUpper(line.left(8).trimmed(), brokerAcct)) ReadFixedRecord(line, stop);
                    carried = line.left(8).trimmed();
                    break;
                case TrnReaderKind::Aggregator:
                    if (line.trimmed().isEmpty()) break;
                    if (AcctMatchesUpper(AggregatorLineAccount(line), brokerAcct))
                        ReadAggregatorLine(line, stop);
                    break;
                case TrnReaderKind::CharlesSchwabInst:
                    if (AcctMatchesUpper(line.left(8).trimmed(), brokerAcct)) {
                        // The layout is told by the line's content: an editor that strips
                        // trailing blanks must not turn a 104-character record into garbage.
                        QString record;
                        switch (CSLineLayout(line, &record)) {
                        case CSLayout::Generic:
                            ReadGenericRecord(record, stop);
                            break;
                        case CSLayout::Fixed:
                            ReadFixedRecord(record, stop);
                            break;
                        case CSLayout::Neither:
                            RefuseUnknownLayout(line);
                            break;
                        case CSLayout::Blank:
                            break;
                        }
                    }
                    carried = line.left(8).trimmed();
                    break;
                case TrnReaderKind::Unknown:
                    break;
                }
                break;
            } catch (const ReaderError& e) {
                const int answer = TallyBox(QStringLiteral("Error ") + QString::number(e.Number()), [&] {
                    return AlertAbortRetryIgnore(QStringLiteral("Error:") + e.Description() + QStringLiteral(" ") +
                                                 QString::number(e.Number()) + kCrLf +
                                                 QStringLiteral(" while reading transaction file ") + path);
                });
                if (answer == vb::vbRetry) continue;
                if (answer == vb::vbAbort) leave = true;
                break;
            }
        }
        if (leave || ReaderAbortRequested()) {
            readToEnd = false;
            break;
        }
        // A refused record was skipped and counted by its reader; the rest of the file is
        // still read.
    }

    // A line or a field far longer than any is refused whole: no row of the file is loaded.
    if (reader.TooLong()) {
        readToEnd = false;
        if (g.DataRowCnt() > rowsBefore) g.DeleteRows(rowsBefore + 1, g.DataRowCnt() - rowsBefore);
        vb::MsgBox(TooLongText(path), vb::vbOKOnly | vb::vbExclamation);
    }
    // A kept file whose line did not read gives no row: its rows read before it are taken out.
    KeptStoppedFlag() = kind == TrnReaderKind::Unposted && KeptFileStopped();
    if (KeptStoppedFlag() && g.DataRowCnt() > rowsBefore) g.DeleteRows(rowsBefore + 1, g.DataRowCnt() - rowsBefore);

    // A transaction left open where the file ends keeps its row, as one left open where its
    // statement ends does (unless the user stopped the reading).
    if (kind == TrnReaderKind::OFX && headerSeen && readToEnd && hooks.endOFXFile) {
        bool stop = false;
        hooks.endOFXFile(stop);
    }
    EnableMenu("mnuPositions", kind == TrnReaderKind::OFX);
    g.SetReDraw(true);
    HourglassOff();
    // A statement cut off before its closing tags loads what it holds, and says so.
    if (kind == TrnReaderKind::OFX && !positions && ofxOpen.open > 0 && !reader.TooLong())
        vb::MsgBox(QStringLiteral("The statement file is incomplete: its closing tags are missing.") + kCrLf +
                       path + kCrLf + kCrLf + QString::number(g.DataRowCnt() - rowsBefore) +
                       QStringLiteral(" transaction(s) were read before it ends."),
                   vb::vbExclamation);
    if (SkippedRecordCount() > 0)
        vb::MsgBox(SignColumnText(SkippedRecordCount()).trimmed() +
                   QStringLiteral(" transaction(s) without a date were skipped in file:") + kCrLf + path);
    tally.Report();
}

namespace {
// The box of the rows a load read that are not taken ("" for none).
QString RowsNotTakenText(const RowsNotTaken& rows, const QString& acct, const QString& file) {
    if (!rows.Any()) return QString();
    QString text;
    const QString where = kAcctWords + QStringLiteral(":") + kCrLf + acct + kCrLf + QStringLiteral("in file:") +
                          kCrLf + file;
    if (rows.bank > 0)
        text = QStringLiteral("The file holds a bank or card statement of ") + where + kCrLf + kCrLf +
               QStringLiteral("Maravel books a broker's investment statements: the ") + QString::number(rows.bank) +
               QStringLiteral(" transaction(s) of the bank or card statement were not loaded.");
    for (const auto& [currency, count] : rows.currencies) {
        if (!text.isEmpty()) text += kCrLf + kCrLf;
        text += QStringLiteral("The statement of ") + where + kCrLf + QStringLiteral("is in ") + currency +
                QStringLiteral(", not in the books' US dollars (USD).") + kCrLf + kCrLf +
                QStringLiteral("None of its ") + QString::number(count) +
                QStringLiteral(" transaction(s) was loaded: they would be booked as dollars.");
    }
    return text;
}
} // namespace

namespace {

// A file of another kind (a QIF, a broker's own file) opened under an OFX firm: the box names
// the firm it was read as, and where another is chosen.
QString NoOFXFileText(const QString& file) {
    const auto& hooks = TrnReaderHooks();
    const QString id = GetBrokerId().trimmed();
    QString firm = hooks.brokerName ? hooks.brokerName(id).trimmed() : QString();
    if (firm.isEmpty()) firm = id;
    return QStringLiteral("Not a valid OFX file for file:") + kCrLf + file + kCrLf + kCrLf +
           QStringLiteral("It was read as an OFX file of the firm chosen, ") + firm +
           QStringLiteral(". For a file of another kind (such as a QIF file) choose its firm with the "
                          "Change Broker... button of the file window, then open the file again.");
}

// Whether the load of an OFX firm finds the file's start: a line with OFXHEADER, or a body whose
// first tag is <OFX>, as the load looks for them. A file that cannot be read whole is the load's
// to tell.
bool FileHasOFXStart(const QString& path) {
    StatementLineReader reader;
    int errNo = 0;
    QString errText;
    if (!reader.Open(path, errNo, errText)) return true;
    QString line;
    bool continues = false, midLine = false, startTold = false;
    while (reader.NextPiece(line, continues, QLatin1Char('<'), OFXPartLength())) {
        const bool lineStarts = !midLine;
        midLine = continues;
        if (!lineStarts) continue;
        if (line.contains(QStringLiteral("OFXHEADER"))) return true;
        if (startTold) continue;
        const OFXFileStart start = FileStartOf(line);
        if (start == OFXFileStart::OFX) return true;
        if (start != OFXFileStart::Nothing) startTold = true;
    }
    return reader.TooLong();
}

} // namespace

bool OpenTrnFile(bool keepRowsOnCancel) {
    const auto& hooks = TrnReaderHooks();
    auto& g = ReviewGrid();
    // What the file window may change, kept to be put back when it closes without a file and
    // the rows under review stay.
    const QString keptFile = GetTrnFileName(), keptBroker = GetBrokerId(), keptAcct = GetBrokerAcctNo();
    const QString keptFrom = GetTrnDateFrom(), keptTo = GetTrnDateTo();
    // The rows under review are kept first, so that the file window offers them when their
    // statement is chosen; kept they are not, they stay and nothing is opened.
    if (keepRowsOnCancel && hooks.keepRowsBeforeOpen && g.DataRowCnt() > 0 && !hooks.keepRowsBeforeOpen())
        return false;
    // 7. The number kept with the journal.
    SetBrokerAcctNo(JournalBrokerAcctNo(GetJournalNo()));
    // 8. A file and an account number, or the end. The grid is emptied only once there is a
    // file to fill it from (steps 1 to 6 below), so the rows on screen survive a cancel.
    for (;;) {
        ClearTrnFileName();
        if (hooks.showFileWindow) hooks.showFileWindow();
        if (GetTrnFileName().isEmpty()) {
            if (keepRowsOnCancel) {
                RestoreTrnFileName(keptFile);
                SetBrokerId(keptBroker);
                SetBrokerAcctNo(keptAcct);
                SetTrnDateFrom(keptFrom);
                SetTrnDateTo(keptTo);
                return false;
            }
            if (hooks.unloadMainWindow)
                hooks.unloadMainWindow();
            else
                ExitProgram(); // no statement chosen: the user's own end
            return false;
        }
        if (GetBrokerAcctNo().trimmed().isEmpty())
            SetBrokerAcctNo(InputBrokerAcctNo(GetBrokerAcctNo(), QStringLiteral("Enter ") + kAcctWords));
        if (!GetBrokerAcctNo().trimmed().isEmpty()) break;
    }
    // A file refused for its kind leaves the window as it was: its rows, its statement and its
    // caption stay.
    if (keepRowsOnCancel && TrnReaderFor(GetBrokerId(), GetTrnFileName().endsWith(QStringLiteral(".unp"))) ==
                                TrnReaderKind::OFX &&
        !FileHasOFXStart(GetTrnFileName())) {
        vb::MsgBox(NoOFXFileText(GetTrnFileName()) + kCrLf + kCrLf + QStringLiteral("Verify the ") + kAcctWords +
                   QStringLiteral(" and the file name are correct."));
        RestoreTrnFileName(keptFile);
        SetBrokerId(keptBroker);
        SetBrokerAcctNo(keptAcct);
        SetTrnDateFrom(keptFrom);
        SetTrnDateTo(keptTo);
        return false;
    }
    // 1. An empty grid, which holds the work of no unposted file yet.
    g.Reset();
    ForgetExistingRowsPosted();
    ForgetUnpostedFilesHeld();
    ForgetBookedCheck();
    ForgetRowsHeldAtLoad();
    ForgetStatementDates();
    ForgetUserUnpaired();
    ForgetRowsNotTaken();
    // 2. No statement period yet.
    if (hooks.setStmtDateStart) hooks.setStmtDateStart(QString());
    if (hooks.setStmtDateEnd) hooks.setStmtDateEnd(QString());
    // 3. Broker columns shown as the View menu says.
    const bool investmentChecked = hooks.viewInvestmentDataChecked && hooks.viewInvestmentDataChecked();
    if (g.ColHiddenAt(1) == investmentChecked) ShowInvestmentData(investmentChecked);
    // 4. The last split is forgotten.
    if (hooks.setSplitRowRange) hooks.setSplitRowRange(0, 0);
    // 5. Row numbers.
    g.SetColHiddenAt(0, !(hooks.viewRowNoChecked && hooks.viewRowNoChecked()));
    // 6. The broker columns.
    g.SetMaxCols(16);
    SetupBrokerColumns();
    g.SetBlockMode(false);
    g.SetCol(1);
    g.SetRow(-1);
    g.SetFontBold(false);
    const QString acct = GetBrokerAcctNo();
    // 9. Caption.
    ShowTrnFileInCaption();
    // 10 to 12. Options, last posted date, the number and the broker kept.
    if (hooks.loadTrnOptions) hooks.loadTrnOptions(acct);
    if (hooks.loadRememberPayee) hooks.loadRememberPayee(acct);
    const QString posted = hooks.loadPostedDate ? hooks.loadPostedDate(acct) : QString();
    const auto postedDate = vb::ParseDate(posted);
    SetLastPostedDate(postedDate ? *postedDate : QDate());
    SaveJournalBrokerAcctNo(GetJournalNo(), acct);
    if (hooks.saveBroker) hooks.saveBroker(acct, GetBrokerId());
    RecordKnownBrokerAcctNo(QString(), acct);
    // 13. A range of daily files.
    QDate first, last;
    if (!GetTrnDateFrom().trimmed().isEmpty()) {
        first = MDYTextToDate(GetTrnDateFrom().trimmed());
        last = MDYTextToDate(GetTrnDateTo().trimmed());
    }
    // 14. The chosen file. An unposted file loaded is the grid's to write again (and so is the
    // statement's own unposted file when the one loaded is a newer file an earlier version
    // chained on it).
    bool isOFX = false, acctFound = false, headerSeen = false;
    // Text this user kept for a transaction another user has posted since is told first.
    TellKeptRowsNotUsed(UnpostedFileNameOf(LocalPath(GetTrnFileName())));
    if (GetTrnFileName().endsWith(QStringLiteral(".unp"), Qt::CaseInsensitive)) {
        const QFileInfo loaded(LocalPath(GetTrnFileName())), kept(UnpostedFileNameOf(loaded.filePath()));
        NoteUnpostedFileHeld(loaded.filePath());
        if (kept.isFile() && kept.lastModified() <= loaded.lastModified()) NoteUnpostedFileHeld(kept.filePath());
    } else {
        NoteKeptFileAtLoad(UnpostedFileNameOf(LocalPath(GetTrnFileName())));
    }
    LoadTrnFile(GetTrnFileName(), acct, false, isOFX, acctFound, headerSeen);
    if (KeptStoppedFlag()) {
        // None of its rows was loaded: the kept file is not the grid's to write.
        const QFileInfo loaded(LocalPath(GetTrnFileName()));
        ForgetUnpostedFileHeld(loaded.filePath());
        ForgetUnpostedFileHeld(UnpostedFileNameOf(loaded.filePath()));
    }
    // 15. The other days of the range.
    if (last.isValid() && first.isValid()) {
        const QString chosen = GetTrnFileName();
        for (QDate day = first.addDays(1); day <= last; day = day.addDays(1)) {
            QString mdy = day.toString(QStringLiteral("MMddyy"));
            if (GetBrokerId() == QStringLiteral("SB")) mdy = mdy.right(2) + mdy.left(4);
            const QString name = chosen.left(chosen.size() - 10) + mdy + chosen.right(4);
            if (!QFileInfo::exists(LocalPath(name))) continue;
            int failed = 0;
            SetTrnFileName(name, failed);
            if (failed) continue;
            LoadTrnFile(name, acct, false, isOFX, acctFound, headerSeen);
        }
    }
    // A bank or card statement's transactions and those of a statement in another currency are
    // taken out, and the box says why.
    const QString notTaken = RowsNotTakenText(TakeOutRowsNotTaken(), acct, GetTrnFileName());
    // 16, 17.
    if (hooks.unloadPositions) hooks.unloadPositions();
    const int filled = g.DataRowCnt();
    if (!notTaken.isEmpty() && filled > 0) vb::MsgBox(notTaken, vb::vbExclamation);
    g.SetMaxRows(filled);
    if (filled > 0) {
        EnableMenu("mnuFilePrint", true);
        EnableMenu("mnuSplitTrn", true);
        EnableMenu("mnuFilePost", false);
        return true;
    }
    // 19. Nothing for the account.
    if (hooks.showBrokerStmt) hooks.showBrokerStmt(0);
    EnableMenu("mnuFilePrint", false);
    EnableMenu("mnuSplitTrn", false);
    EnableMenu("mnuFilePost", false);
    HourglassOff();
    // The load has ended: its "Loading" line would stay under the box and after it.
    ClearStatusText();
    const QString file = GetTrnFileName();
    if (!notTaken.isEmpty()) {
        vb::MsgBox(notTaken, vb::vbExclamation);
        return true;
    }
    QString text;
    if (!isOFX)
        text = QStringLiteral("No transactions for ") + kAcctWords + QStringLiteral(":") + kCrLf + acct +
               kCrLf + QStringLiteral("in File:") + kCrLf + file;
    else if (!headerSeen)
        text = NoOFXFileText(file);
    else if (acctFound)
        text = QStringLiteral("No OFX transactions for ") + kAcctWords + QStringLiteral(":") + kCrLf + acct +
               kCrLf + QStringLiteral("in file:") + kCrLf + file;
    else
        text = QStringLiteral("The ") + kAcctWords + QStringLiteral(":") + kCrLf + acct + kCrLf +
               QStringLiteral("was not found in OFX file:") + kCrLf + file;
    vb::MsgBox(text + kCrLf + kCrLf + QStringLiteral("Verify the ") + kAcctWords +
               QStringLiteral(" and the file name are correct."));
    // A file refused as no OFX file is not the window's statement: the caption names none.
    if (isOFX && !headerSeen && hooks.setMainCaption)
        hooks.setMainCaption(ProgramTitle() + QStringLiteral(" - ") + MaskedBrokerAcctNo());
    return true;
}

void ShowTrnFileInCaption() {
    if (TrnReaderHooks().setMainCaption)
        TrnReaderHooks().setMainCaption(ProgramTitle() + QStringLiteral(" - ") + MaskedBrokerAcctNo() +
                                        QStringLiteral(" - ") + GetTrnFileName());
}

void ViewBrokerFile() {
    const QString path = GetTrnFileName();
    if (path.isEmpty()) {
        vb::MsgBox(QStringLiteral("no Broker Transaction file name set"));
        return;
    }
    const QString caption = QStringLiteral("Broker Transaction File");
    if (!QFileInfo::exists(LocalPath(path))) {
        vb::MsgBox(path + kCrLf + caption + QStringLiteral(" does not exist."));
        return;
    }
    if (const auto& h = TrnReaderHooks().viewInNotepad) h(path, caption);
}

} // namespace mv
