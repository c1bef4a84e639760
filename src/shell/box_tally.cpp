/*
 * Counts repeated message boxes by kind and replays the first answer. The open tally is one
 * program-wide pointer: constructing a FileBoxTally pushes it, destruction restores the previous
 * one, and TallyBox looks there on each call.
 */
#include "shell/box_tally.h"

#include "platform/msgbox/msgbox.h"
#include "shell/strings.h"

namespace mv {

namespace {

// Returns a reference so that callers can assign the pointer as well as read it.
FileBoxTally*& OpenTally() {
    static FileBoxTally* open = nullptr;
    return open;
}

} // namespace

FileBoxTally::FileBoxTally(QString path) : path_(std::move(path)), previous_(OpenTally()) {
    OpenTally() = this;
}

FileBoxTally::~FileBoxTally() {
    // Restores only when this tally is the open one, so nested tallies should end in reverse
    // order.
    if (OpenTally() == this) OpenTally() = previous_;
}

FileBoxTally* FileBoxTally::Open() {
    return OpenTally();
}

int FileBoxTally::Count(const QString& kind) const {
    for (const auto& k : kinds_)
        if (k.name == kind) return k.count;
    return 0;
}

QString FileBoxTally::ReportText() const {
    QStringList lines;
    for (const auto& k : kinds_)
        if (k.count > 1)
            lines << k.name + QStringLiteral(": ") + QString::number(k.count) + QStringLiteral(" record(s)");
    if (lines.isEmpty()) return QString();
    return QStringLiteral("These messages were shown once but concerned several records of file:") + kCrLf +
           path_ + kCrLf + kCrLf + lines.join(kCrLf);
}

void FileBoxTally::Report() {
    const QString text = ReportText();
    // The text is taken before the counts go; after this a kind raised again shows its box anew.
    kinds_.clear();
    if (text.isEmpty()) return;
    // The report itself is never tallied.
    FileBoxTally* self = OpenTally();
    // While the report is up, TallyBox finds no tally and shows its boxes directly.
    OpenTally() = nullptr;
    vb::MsgBox(text);
    OpenTally() = self;
}

int TallyBox(const QString& kind, const std::function<int()>& show) {
    FileBoxTally* tally = OpenTally();
    if (!tally) return show();
    auto find = [&]() -> FileBoxTally::Kind* {
        for (auto& k : tally->kinds_)
            if (k.name == kind) return &k;
        return nullptr;
    };
    if (auto* k = find()) {
        ++k->count;
        // An entry whose first box is still open has no answer yet, so a nested repeat is shown
        // too.
        if (k->answered && k->answer != vb::vbRetry) return k->answer;
    } else {
        // Added before the box appears, so repeats raised from inside show are counted.
        tally->kinds_.append(FileBoxTally::Kind{kind, 1, 0, false});
    }
    const int answer = show();
    // Looked up again: a box shown from inside show may have added a kind.
    if (auto* k = find()) {
        // A box repeated after Retry overwrites the stored answer, and later records then get the
        // new one.
        k->answer = answer;
        k->answered = true;
    }
    return answer;
}

void TallyMsgBox(const QString& kind, const QString& text) {
    TallyBox(kind, [&] { return vb::MsgBox(text); });
}

} // namespace mv
