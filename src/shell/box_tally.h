#pragma once
// One box per kind per statement file. A damaged file can raise the same box for every
// record; while a file is being read the first box of each kind is shown, the later ones
// are only counted (they get the answer the first one got), and the file's end reports how
// many records each kind concerned. Boxes that offer their own "don't show again" answer
// (AskContinueMessages) keep it and are not tallied.
//
// Readers call TallyBox / TallyMsgBox; the loader opens a FileBoxTally around each file and
// calls Report when the file is read. Outside an open tally every box is shown as before.
#include <QString>
#include <QStringList>

#include <functional>

namespace mv {

class FileBoxTally {
public:
    // Becomes the open tally of the program until destroyed (the one it replaced comes back).
    explicit FileBoxTally(QString path);
    ~FileBoxTally();
    FileBoxTally(const FileBoxTally&) = delete;
    FileBoxTally& operator=(const FileBoxTally&) = delete;

    // Shows the report box when a kind was raised more than once (counts reset afterwards).
    void Report();
    // The report's text ("" when nothing repeated).
    QString ReportText() const;
    // How many records raised the kind so far (the shown one included).
    int Count(const QString& kind) const;

    static FileBoxTally* Open();

private:
    friend int TallyBox(const QString&, const std::function<int()>&);
    struct Kind {
        QString name;
        int count = 0;
        int answer = 0;
        bool answered = false;
    };
    QString path_;
    QList<Kind> kinds_;
    FileBoxTally* previous_ = nullptr;
};

// Shows the box (show returns its answer) the first time the kind is raised in the open
// file; afterwards counts it and returns the first answer without a box. A Retry answer is
// never reused (the caller would loop): a repeat after Retry is shown again.
int TallyBox(const QString& kind, const std::function<int()>& show);
// The plain OK box of vb::MsgBox(text), tallied under kind.
void TallyMsgBox(const QString& kind, const QString& text);

} // namespace mv
