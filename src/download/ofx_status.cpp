/*
 * Scans an OFX server's answer for error codes, messages and account ids, and tests whether it
 * looks like an OFX answer at all. All but the header test walk the text through ForEachTag, which
 * steps from "<" to "<" with NextTag and hands over upper-cased tags, so tag case in the answer
 * does not matter. No state outlives a call.
 */
#include "download/ofx_status.h"

#include "platform/vb/vb_number.h"

namespace mv {

namespace {

// One tag of an answer: the tag upper-cased with its brackets, its value, and where the
// next tag starts (0-based; the text's length when none follows, -1 when no tag was found).
struct Tag {
    QString tag;
    QString value;
    qsizetype next = -1;
};

Tag NextTag(const QString& text, qsizetype start) {
    Tag t;
    const qsizetype lt = text.indexOf('<', start);
    if (lt < 0) return t;
    const qsizetype gt = text.indexOf('>', lt);
    if (gt < 0) return t;
    t.tag = text.mid(lt, gt - lt + 1).toUpper();
    const qsizetype nextLt = text.indexOf('<', gt);
    if (nextLt >= 0) {
        QString v = text.mid(gt + 1, nextLt - gt - 1);
        while (!v.isEmpty() && v.back().isSpace())
            v.chop(1);
        // Breaks inside a value are dropped, not turned into spaces: "Invalid", CR LF, "user"
        // reads as "Invaliduser". The last value of the text, below, is only trimmed.
        v.remove('\t').remove('\n').remove('\r');
        t.value = v.trimmed();
        t.next = nextLt;
    } else {
        t.value = text.mid(gt + 1).trimmed();
        t.next = text.size();
    }
    return t;
}

// Calls handle for every tag of the text, in order.
template <typename F> void ForEachTag(const QString& text, F handle) {
    qsizetype pos = 0;
    for (;;) {
        const Tag t = NextTag(text, pos);
        if (!t.tag.isEmpty()) handle(t);
        // Runs after handle, so the last tag is still delivered. A next of -1 (no complete tag
        // left) also ends the loop here.
        if (t.next <= pos || t.next >= text.size()) return;
        pos = t.next;
    }
}

} // namespace

void ParseOFXStmtStatus(const QString& response, QString& message, QString& statusCode) {
    message.clear();
    QString lastCode;
    QString lastMessage;
    ForEachTag(response, [&](const Tag& t) {
        if (t.tag == QLatin1String("<CODE>")) {
            // Compared with the last code reported, and a zero does not reset that: 15500, 0,
            // 15500 gives one error line and leaves statusCode at "15500".
            if (vb::Val(t.value) != 0 && t.value != lastCode) {
                message += "Error: " + t.value + "\r\n";
                lastCode = t.value;
            }
            statusCode = t.value;
        } else if (t.tag == QLatin1String("<MESSAGE>")) {
            if (t.value.toUpper() != QLatin1String("SUCCESS") && t.value != lastMessage) {
                message += t.value + "\r\n";
                lastMessage = t.value;
            }
        }
    });
}

void ParseOFXAcctInfo(const QString& response, std::vector<QString>& ids) {
    std::size_t count = 0;
    ForEachTag(response, [&](const Tag& t) {
        if (t.tag != QLatin1String("<ACCTID>")) return;
        ++count;
        if (ids.size() < count + 1) ids.resize(count + 1);
        ids[count] = t.value;
    });
    // Cuts off what a longer vector still held from before; two accounts leave three elements.
    ids.resize(count + 1);
}

bool HasOFXHeader(const QString& response) {
    // The header must start within the first 1024 characters, blanks before it allowed; "<OFX>" is
    // sought in the whole answer.
    const QString head = response.left(1024).trimmed();
    const bool sgml = head.startsWith(QLatin1String("OFXHEADER:"), Qt::CaseInsensitive);
    const bool xml = head.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) &&
                     head.contains(QLatin1String("OFXHEADER="), Qt::CaseInsensitive);
    return (sgml || xml) && response.contains(QLatin1String("<OFX>"), Qt::CaseInsensitive);
}

bool HasSignonCode(const QString& response) {
    bool inSonrs = false;
    bool found = false;
    ForEachTag(response, [&](const Tag& t) {
        if (t.tag == QLatin1String("<SONRS>"))
            inSonrs = true;
        else if (t.tag == QLatin1String("</SONRS>"))
            inSonrs = false;
        else if (inSonrs && t.tag == QLatin1String("<CODE>") && !t.value.isEmpty())
            found = true;
    });
    return found;
}

} // namespace mv
