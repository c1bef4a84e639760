#pragma once
// Keys that reach the next box as a person's do when they type on while the program works: some
// the moment the box shows (they were on their way before it appeared), then, once a person
// could have seen it, the keys that answer it. The box's moment is measured on a clock the test
// moves, so nothing waits on the machine's speed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace testsupport {

struct Stroke {
    int key = 0; // Qt::Key
    QString text;
    bool repeat = false; // an auto-repeat press of a key held down (no release)
};
// The strokes that type the text, one key each.
std::vector<Stroke> StrokesOf(const QString& text);
// One key (Return, Escape ...), pressed and released.
std::vector<Stroke> KeyStroke(int key);

class KeysAtNextBox : public QObject {
public:
    // ahead: keys reaching the box in its first pass of events, as it shows; after: keys typed
    // once the box's moment has passed. A box still up after both is closed with Escape.
    KeysAtNextBox(std::vector<Stroke> ahead, std::vector<Stroke> after);
    ~KeysAtNextBox() override;

    int boxesShown = 0;
    // The box's text as it showed (a message box's or label's), and whether the keys typed
    // ahead left it up.
    QString boxText;
    bool upAfterAhead = false;
    bool upAfterAll = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drive(QPointer<QWidget> box);

    std::vector<Stroke> ahead_, after_;
};

} // namespace testsupport
