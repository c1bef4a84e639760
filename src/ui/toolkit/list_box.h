#pragma once
// The generic selection list: a modal list of texts picked by mouse, arrow keys or by typing
// the first letters of a line (type-ahead), its geometry in text-screen units (a column 120
// twips wide, a row 240 twips high) and the small sizing helpers its callers use.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QListWidget;
class QObject;
class QPainter;
class QPrinter;

namespace mv {

// Type-ahead search for a list: letters typed within TimeLimit milliseconds of the last
// successful match extend the search text; the first line beginning with it (any case) is
// selected. Time comes from vb::Timer(), so tests drive it with vb::FakeClock.
class CListSearch {
public:
    // The list searched. Only a list box is accepted: anything else throws ClientError.
    void SetClient(QListWidget* list);
    void SetClient(QObject* object);
    QListWidget* Client() const { return m_client; }
    // Milliseconds; 0 or less is stored as 0. Default 2000.
    void SetTimeLimit(long ms) { m_timeLimit = ms > 0 ? ms : 0; }
    long TimeLimit() const { return m_timeLimit; }
    // Beep when the typed text matches no line. Default true.
    void SetAudibleError(bool on) { m_audibleError = on; }
    bool AudibleError() const { return m_audibleError; }
    // Takes the key's character code; returns the code the list should still process (0 when
    // the key was used).
    int KeyPress(int keyAscii);

    // The error Client raises for an object that is not a list box.
    struct ClientError {
        long number;
        QString source;
        QString description;
    };
    // The beep (replaceable for tests; an empty function restores the system beep).
    static void SetBeepHandler(std::function<void()> handler);

private:
    void Search(int start);
    QListWidget* m_client = nullptr;
    long m_timeLimit = 2000;
    bool m_audibleError = true;
    QString m_searchText;
    bool m_active = false;
    double m_lastMatch = 0; // vb::Timer() of the last successful match
};

// The first line after `start` (-1: from the top) beginning with text, ignoring case and
// wrapping round; -1 when none does. The list box's own prefix search.
int FindListString(const QListWidget* list, int start, const QString& text);

// items[0] is the caption, items[1..] the entries; order[1..count] the entries' indexes in
// items for lines 1..count (order[0] unused). Returns 0 when cancelled or nothing selected,
// -1 for Delete All, else the 1-based line chosen. width, topRow and bottomRow come back as
// the list was placed.
short ShowListBox(const QStringList& items, const std::vector<long>& order, long count, long position,
                  short& width, short& topRow, short leftCol, short& bottomRow, short unused1 = 0,
                  short unused2 = 0);
// The entries in their own order, line 1 preselected, width 60, positions computed; for
// lists shown for information (hourglass off while the list is up).
void ShowListBoxInOrder(const QStringList& items, long count);
// Width clamped to 32..76; leftResult = leftCol, or 40 - (width + 4) \ 2 when it is 0.
void ClampListWidth(short& width, short leftCol, short& leftResult);
// The settings section of a list's window position.
QString ListBoxIniKey(const QString& caption);
// Length of the longest of items[1..n]; 0 when n is 0.
long LenMax(const QStringList& items, long n);
short MinInt(short a, short b);
// Starts a new printer page; the painter draws text with a transparent background.
void PrinterNewPage(QPrinter& printer, QPainter& painter);

} // namespace mv
